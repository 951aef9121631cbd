#pragma once
// Each picture decoded, and each picture file read, says so here first, on
// the thread that does it, so that a test can tell no window thread ever
// decodes or reads one. Nothing watches in the program itself.
#include "project/paths.h"

namespace quillora {

using PictureDecodeWatcher = void (*)();
using PictureReadWatcher = void (*)(const FsPath& file);

// Null stops watching.
void setPictureDecodeWatcher(PictureDecodeWatcher watcher);
void setPictureReadWatcher(PictureReadWatcher watcher);
// Called by the decoders just before they decode, and by the picture file
// readers just before they read.
void notePictureDecode();
void notePictureRead(const FsPath& file);

}  // namespace quillora
