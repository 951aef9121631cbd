#include "zip/zip_pool.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace quillora {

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
  if (workers_.empty()) {  // no thread at all: the caller does the work
    task();
    std::lock_guard lock(mutex_);
    changed_.notify_all();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back({cost, submitted_++, std::move(task)});
    if (cost != UINT64_MAX) waitingCost_ += cost;
    std::push_heap(tasks_.begin(), tasks_.end());
  }
  queued_.notify_one();
}

bool WorkPool::tryReserve(std::uint64_t bytes) {
  if (slots_ == 0 || bytes > free_) return false;
  free_ -= bytes;
  --slots_;
  return true;
}

bool WorkPool::tryReserveSparing(std::uint64_t bytes) {
  if (slots_ <= allSlots_ / 2 + 1 || free_ < bytes + budget_ / 2) return false;
  return tryReserve(bytes);
}

void WorkPool::release(std::uint64_t bytes) {
  free_ += bytes;
  ++slots_;
  changed_.notify_all();
}

bool WorkPool::tryTake(std::uint64_t bytes) {
  if (bytes > free_) return false;
  free_ -= bytes;
  return true;
}

void WorkPool::giveBack(std::uint64_t bytes) {
  free_ += bytes;
  changed_.notify_all();
}

void WorkPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    std::pop_heap(tasks_.begin(), tasks_.end());
    std::function<void()> task = std::move(tasks_.back().task);
    if (tasks_.back().cost != UINT64_MAX) waitingCost_ -= tasks_.back().cost;
    tasks_.pop_back();
    lock.unlock();
    task();
    lock.lock();
    changed_.notify_all();
  }
}

}  // namespace quillora
