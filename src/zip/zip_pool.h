#pragma once
// Worker threads shared by the archive operations of one pipeline, with a bound
// on the bytes that entries being worked on may hold in memory at once.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillora {

// The number of threads to work with: QUILLORA_THREADS when it holds a
// positive number, else the number of cores.
unsigned workThreads();

// The order to start jobs of these costs in, sharing one pool: the costliest
// first, so that none of them is left to run alone at the end; equal costs
// keep their order.
std::vector<std::size_t> costliestFirst(const std::vector<std::uint64_t>& costs);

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

  // Tasks of higher cost start first, so that the longest are not the last to
  // begin; tasks of the same cost start in the order they came.
  void submit(std::function<void()> task, std::uint64_t cost = 0);

  // One lock guards the pool and what its users keep about their tasks; the
  // condition is signalled whenever a task ends or room is given back.
  std::mutex& mutex() { return mutex_; }
  std::condition_variable& changed() { return changed_; }
  // Both with the lock held: takes the bytes and one open-file slot when free.
  bool tryReserve(std::uint64_t bytes);
  // The same, only while half the memory and half the slots stay free for the
  // work that has to go on meanwhile.
  bool tryReserveSparing(std::uint64_t bytes);
  void release(std::uint64_t bytes);
  // With the lock held: the cost of the tasks that wait for a thread, and the threads.
  std::uint64_t waitingCost() const { return waitingCost_; }
  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
  // Takes more memory for a task that holds a slot already, when free.
  bool tryTake(std::uint64_t bytes);
  // Gives back part of what a task holds; its open-file slot stays taken.
  void giveBack(std::uint64_t bytes);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable changed_, queued_;
  struct Queued {
    std::uint64_t cost, order;
    std::function<void()> task;
    bool operator<(const Queued& other) const {  // the heap's top starts first
      return cost != other.cost ? cost < other.cost : order > other.order;
    }
  };
  std::vector<Queued> tasks_;  // a heap
  std::uint64_t submitted_ = 0, waitingCost_ = 0;
  std::vector<std::thread> workers_;
  std::uint64_t budget_, free_;
  unsigned slots_, allSlots_;
  bool stopping_ = false;
};

}  // namespace quillora
