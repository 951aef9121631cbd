#include "preview/picture_loader_qt.h"

#include <QThreadPool>
#include <mutex>

namespace quillora {

// The workers reach the loader only through this, under its lock, so none
// posts to a loader that is gone.
struct PictureLoader::Link {
  std::mutex mutex;
  PictureLoader* loader = nullptr;
};

PictureLoader::PictureLoader(QObject* parent) : QObject(parent), link_(std::make_shared<Link>()) {
  link_->loader = this;
}

PictureLoader::~PictureLoader() {
  const std::lock_guard lock(link_->mutex);
  link_->loader = nullptr;
}

QThreadPool& PictureLoader::pool() {
  static QThreadPool* shared = [] {
    auto* created = new QThreadPool;
    created->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    created->setExpiryTimeout(5000);
    return created;
  }();
  return *shared;
}

void PictureLoader::load(const FsPath& file, const PictureReadOptions& options, Done done, int priority) {
  run([file, options] { return readPictureFile(file, options); }, std::move(done), priority);
}

void PictureLoader::run(std::function<PictureFileRead()> job, Done done, int priority) {
  auto read = std::make_shared<PictureFileRead>();
  runTask([read, job = std::move(job)] { *read = job(); },
          [read, done = std::move(done)] { done(std::move(*read)); }, priority);
}

void PictureLoader::runTask(std::function<void()> job, std::function<void()> done, int priority) {
  ++pending_;
  std::shared_ptr<Link> link = link_;
  pool().start(
      [link, job = std::move(job), done = std::move(done)]() mutable {
        job();
        const std::lock_guard lock(link->mutex);
        if (!link->loader) return;
        // Posted to the loader, Qt drops the call if the loader is deleted first.
        QMetaObject::invokeMethod(
            link->loader,
            [loader = link->loader, done = std::move(done)]() mutable {
              --loader->pending_;
              done();
            },
            Qt::QueuedConnection);
      },
      priority);
}

}  // namespace quillora
