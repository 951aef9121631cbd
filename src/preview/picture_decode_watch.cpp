/*
 * Keeps two process-wide callbacks that are told of decodes and reads, held in atomics so that
 * they can be set while other threads report.
 */
#include "preview/picture_decode_watch.h"

#include <atomic>

namespace quillora {
namespace {

std::atomic<PictureDecodeWatcher> watchingDecodes{nullptr};
std::atomic<PictureReadWatcher> watchingReads{nullptr};

}  // namespace

void setPictureDecodeWatcher(PictureDecodeWatcher watcher) { watchingDecodes.store(watcher); }
void setPictureReadWatcher(PictureReadWatcher watcher) { watchingReads.store(watcher); }

void notePictureDecode() {
  // Loaded once, so a watcher cleared meanwhile cannot turn null between test and call.
  if (PictureDecodeWatcher watcher = watchingDecodes.load()) watcher();
}

void notePictureRead(const FsPath& file) {
  if (PictureReadWatcher watcher = watchingReads.load()) watcher(file);
}

}  // namespace quillora
