#include "zip/zip_pool.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace quillora {

namespace {
// The pool whose worker the current thread is, if any.
thread_local const WorkPool* workerOf = nullptr;
}  // namespace

unsigned workThreads() {
  if (const char* value = std::getenv("QUILLORA_THREADS")) {
    char* end = nullptr;
    long n = std::strtol(value, &end, 10);
    if (end != value && *end == '\0' && n > 0) return static_cast<unsigned>(n < 1024 ? n : 1024);
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? cores : 1;
}

std::vector<std::size_t> costliestFirst(const std::vector<std::uint64_t>& costs) {
  std::vector<std::size_t> order(costs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return costs[a] > costs[b]; });
  return order;
}

WorkPool::WorkPool(unsigned threads, std::uint64_t budget, unsigned slots)
    : budget_(budget), free_(budget), slots_(slots), allSlots_(slots) {
  if (threads == 0) threads = 1;
  spareCores_ = threads < std::thread::hardware_concurrency();
  workers_.reserve(threads);
  // Where the system gives fewer threads than asked, the pool makes do with those.
  try {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
  }
}

WorkPool::~WorkPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkPool::submit(std::function<void()> task, std::uint64_t cost) {
  queue(
      [task = std::move(task)] {
        task();
        return true;
      },
      nullptr, cost);
}

void WorkPool::submit(WorkGroup& group, std::function<bool()> task, std::uint64_t cost) {
  queue(std::move(task), &group, cost);
}

void WorkPool::queue(std::function<bool()> task, WorkGroup* group, std::uint64_t cost) {
  std::unique_lock lock(mutex_);
  if (group) ++group->unfinished_;
  tasks_.emplace(Key{cost, submitted_++}, Task{std::move(task), group});
  if (cost != joining) waitingCost_ += cost;
  if (workers_.empty()) {  // no thread at all: the caller does the work
    runOne(lock, group);
    return;
  }
  lock.unlock();
  queued_.notify_one();
}

bool WorkPool::runOne(std::unique_lock<std::mutex>& lock, WorkGroup* group) {
  auto found = tasks_.begin();
  if (group)
    while (found != tasks_.end() && found->second.group != group) ++found;
  if (found == tasks_.end()) return false;
  if (found->first.cost != joining) waitingCost_ -= found->first.cost;
  Task task = std::move(found->second);
  tasks_.erase(found);
  lock.unlock();
  bool ok = false;
  try {
    ok = task.run();
  } catch (...) {  // out of memory, most likely: the task failed, the program goes on
  }
  task.run = nullptr;  // what it holds goes before anyone hears of its end
  lock.lock();
  finished(lock, task.group, ok);
  return true;
}

void WorkPool::finished(std::unique_lock<std::mutex>&, WorkGroup* group, bool ok) {
  if (group) {
    --group->unfinished_;
    if (!ok) group->failed_ = true;
  }
  changedLocked();
}

void WorkPool::changedLocked() {
  ++changes_;
  changed_.notify_all();
}

void WorkPool::waitUntil(WorkGroup& group, const std::function<bool()>& ready) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const std::uint64_t seen = changes_;
    lock.unlock();
    if (ready()) return;
    lock.lock();
    // Only a worker need do the group's work itself. Any other thread, such as
    // the one writing a package, answers sooner by waiting, unless the pool
    // leaves cores idle that its work would use.
    if ((workerOf == this || spareCores_) && runOne(lock, &group)) continue;
    changed_.wait(lock, [&] { return changes_ != seen; });
  }
}

void WorkPool::waitFor(WorkGroup& group, std::size_t unfinished) {
  std::unique_lock lock(mutex_);
  while (group.unfinished_ > unfinished)
    if (!runOne(lock, &group)) changed_.wait(lock);
}

bool WorkPool::wait(WorkGroup& group) {
  waitFor(group, 0);
  std::lock_guard lock(mutex_);
  const bool ok = !group.failed_;
  group.failed_ = false;
  return ok;
}

bool WorkPool::reserveLocked(std::uint64_t bytes) {
  if (slots_ == 0 || bytes > free_) return false;
  free_ -= bytes;
  --slots_;
  return true;
}

bool WorkPool::tryReserve(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  return reserveLocked(bytes);
}

bool WorkPool::tryReserveSparing(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (slots_ <= allSlots_ / 2 + 1 || free_ < bytes + budget_ / 2) return false;
  return reserveLocked(bytes);
}

void WorkPool::release(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  free_ += bytes;
  ++slots_;
  changedLocked();
}

bool WorkPool::tryTake(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  if (bytes > free_) return false;
  free_ -= bytes;
  return true;
}

void WorkPool::giveBack(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  free_ += bytes;
  changedLocked();
}

std::uint64_t WorkPool::waitingCost() {
  std::lock_guard lock(mutex_);
  return waitingCost_;
}

void WorkPool::work() {
  workerOf = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (!runOne(lock, nullptr)) return;  // stopping, with nothing left
  }
}

}  // namespace quillora
