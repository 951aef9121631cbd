#pragma once
// Worker threads shared by the archive operations of one pipeline, with a bound
// on the bytes that entries being worked on may hold in memory at once.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillora {

// The number of threads to work with: QUILLORA_THREADS when it holds a
// positive number, else the number of cores.
unsigned workThreads();

class WorkPool {
 public:
  static constexpr std::uint64_t defaultBudget = 64u << 20;
  // Open files held by queued entries, well below the usual limit of 1024.
  static constexpr unsigned defaultSlots = 256;

  explicit WorkPool(unsigned threads, std::uint64_t budget = defaultBudget, unsigned slots = defaultSlots);
  ~WorkPool();  // runs what is queued, then joins
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  std::uint64_t budget() const { return budget_; }

  void submit(std::function<void()> task);

  // One lock guards the pool and what its users keep about their tasks; the
  // condition is signalled whenever a task ends or room is given back.
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& changed() { return changed_; }
  // Both with the lock held: takes the bytes and one open-file slot when free.
  bool tryReserve(std::uint64_t bytes);
  void release(std::uint64_t bytes);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_, queued_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> workers_;
  std::uint64_t budget_, free_;
  unsigned slots_;
  bool stopping_ = false;
};

}  // namespace quillora
