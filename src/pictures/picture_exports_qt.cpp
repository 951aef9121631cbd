#include "pictures/picture_exports_qt.h"

#include <condition_variable>
#include <mutex>

#include "preview/picture_loader_qt.h"

namespace quillora {

// The writes started and not yet ended on their workers.
struct PictureExports::Running {
  std::mutex mutex;
  std::condition_variable ended;
  int count = 0;
};

PictureExports::PictureExports(QObject* parent)
    : QObject(parent), running_(std::make_shared<Running>()), loader_(new PictureLoader(this)) {}

PictureExports::~PictureExports() {
  std::unique_lock lock(running_->mutex);
  running_->ended.wait(lock, [&] { return running_->count == 0; });
}

void PictureExports::start(PictureExport taken, Done done) {
  {
    const std::lock_guard lock(running_->mutex);
    ++running_->count;
  }
  auto written = std::make_shared<bool>(false);
  // What the user asked for comes before thumbnails that may scroll into view.
  constexpr int kExportPriority = 100;
  loader_->runTask(
      [running = running_, taken = std::move(taken), written] {
        *written = writePictureExport(taken);
        const std::lock_guard lock(running->mutex);
        --running->count;
        running->ended.notify_all();
      },
      [written, done = std::move(done)] { done(*written); }, kExportPriority);
}

}  // namespace quillora
