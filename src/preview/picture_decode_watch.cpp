#include "preview/picture_decode_watch.h"

#include <atomic>

namespace quillora {
namespace {

std::atomic<PictureDecodeWatcher> watching{nullptr};

}  // namespace

void setPictureDecodeWatcher(PictureDecodeWatcher watcher) { watching.store(watcher); }

void notePictureDecode() {
  if (PictureDecodeWatcher watcher = watching.load()) watcher();
}

}  // namespace quillora
