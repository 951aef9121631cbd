/*
 * Runs work on a worker thread and carries its calls to the receiver's thread as queued Qt events.
 * Each event holds its own reference to the shared state, so it can still read the abandoned flag
 * after this object is gone, and then does nothing. The destructor sets that flag, wakes the
 * waiting callers and joins the worker.
 */
#include "package/pipeline_thread_qt.h"

#include <QMetaObject>
#include <QThread>

namespace quillora {

namespace {

// Abandoning happens on the GUI thread too, so the answer holds while the call runs.
template <typename Shared>
bool abandonedOnGuiThread(Shared& shared) {
  std::lock_guard lock(shared.mutex);
  return shared.abandoned;
}

}  // namespace

PipelineThread::PipelineThread(QObject& receiver) : receiver_(receiver) {}

PipelineThread::~PipelineThread() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
  }
  // Without this a worker waiting in runAndWait would sleep on, and the join below would never
  // return.
  shared_->changed.notify_all();
  if (worker_.joinable()) worker_.join();
}

void PipelineThread::start(std::function<void()> work, std::function<void()> finished) {
  if (worker_.joinable()) return;
  worker_ = std::thread([this, work = std::move(work), finished = std::move(finished)]() mutable {
    work();
    std::lock_guard lock(shared_->mutex);
    if (shared_->abandoned) return;
    // Queued behind every status the work posted, so the window sees them all first.
    QMetaObject::invokeMethod(
        &receiver_,
        [this, shared = shared_, finished = std::move(finished)] {
          if (abandonedOnGuiThread(*shared)) return;  // `this` is gone
          if (worker_.joinable()) worker_.join();     // it has nothing left to do but return
          finished();
        },
        Qt::QueuedConnection);
  });
}

void PipelineThread::runAndWait(std::function<void()> call) {
  // Queued from the receiver's own thread, the call could not run while that thread waited for it.
  if (QThread::currentThread() == receiver_.thread()) {
    call();
    return;
  }
  struct Slot {
    bool done = false;
  };
  auto slot = std::make_shared<Slot>();
  std::shared_ptr<Shared> shared = shared_;
  // Held from the abandoned check until wait releases it, so neither the destructor's notice nor
  // the call's can be missed.
  std::unique_lock lock(shared->mutex);
  if (shared->abandoned) return;
  QMetaObject::invokeMethod(
      &receiver_,
      [shared, slot, call = std::move(call)] {
        if (abandonedOnGuiThread(*shared)) return;
        call();
        {
          std::lock_guard done(shared->mutex);
          slot->done = true;
        }
        shared->changed.notify_all();
      },
      Qt::QueuedConnection);
  shared->changed.wait(lock, [&] { return slot->done || shared->abandoned; });
}

void PipelineThread::postLatest(std::function<void()> call) {
  std::shared_ptr<Shared> shared = shared_;
  std::lock_guard lock(shared->mutex);
  if (shared->abandoned) return;
  shared->latest = std::move(call);
  // Posts of 10, 20 and 30 before the event runs queue it once, and it shows 30.
  if (shared->latestOnItsWay) return;
  shared->latestOnItsWay = true;
  QMetaObject::invokeMethod(
      &receiver_,
      [shared] {
        std::function<void()> latest;
        {
          std::lock_guard taken(shared->mutex);
          latest = std::move(shared->latest);
          shared->latest = nullptr;
          // Cleared before the call runs, so a post made meanwhile queues a new event.
          shared->latestOnItsWay = false;
        }
        if (latest && !abandonedOnGuiThread(*shared)) latest();
      },
      Qt::QueuedConnection);
}

}  // namespace quillora
