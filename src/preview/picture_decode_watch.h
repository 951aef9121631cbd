#pragma once
// Each picture decoded says so here first, on the thread that decodes it, so
// that a test can tell no window thread ever decodes. Nothing watches in the
// program itself.
namespace quillora {

using PictureDecodeWatcher = void (*)();

// Null stops watching.
void setPictureDecodeWatcher(PictureDecodeWatcher watcher);
// Called by the decoders, just before they decode.
void notePictureDecode();

}  // namespace quillora
