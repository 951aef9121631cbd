#pragma once
// The one set of worker threads of a pipeline: tasks start the costliest
// first, callers wait for a group of their tasks (running the group's queued
// ones meanwhile, so a task may wait on tasks of its own), and a bound on the
// bytes that work in flight may hold at once.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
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

class WorkPool;

// Tasks that someone waits for together. Belongs to the thread that submits
// and waits; it must outlive its tasks, which wait() sees to.
class WorkGroup {
 public:
  WorkGroup() = default;
  WorkGroup(const WorkGroup&) = delete;
  WorkGroup& operator=(const WorkGroup&) = delete;

 private:
  friend class WorkPool;
  std::size_t unfinished_ = 0;  // both guarded by the pool's lock
  bool failed_ = false;
};

class WorkPool {
 public:
  static constexpr std::uint64_t defaultBudget = 64u << 20;
  // Open files held by queued entries, well below the usual limit of 1024.
  static constexpr unsigned defaultSlots = 256;
  // The cost of a task that helps work begun already: it starts before any other.
  static constexpr std::uint64_t joining = UINT64_MAX;

  explicit WorkPool(unsigned threads, std::uint64_t budget = defaultBudget, unsigned slots = defaultSlots);
  ~WorkPool();  // runs what is queued, then joins
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
  std::uint64_t budget() const { return budget_; }

  // Tasks of higher cost start first, so that the longest are not the last to
  // begin; tasks of the same cost start in the order they came.
  void submit(std::function<void()> task, std::uint64_t cost = 0);
  // The same for a task of the group; false from it marks the group failed.
  void submit(WorkGroup& group, std::function<bool()> task, std::uint64_t cost = 0);

  // Until every task of the group has ended: true when none failed.
  bool wait(WorkGroup& group);
  // Until at most `unfinished` tasks of the group are left.
  void waitFor(WorkGroup& group, std::size_t unfinished);
  // Until `ready()` holds. It is asked again each time a task ends or memory
  // is given back, never with the pool's lock held.
  void waitUntil(WorkGroup& group, const std::function<bool()>& ready);
  // Each of these runs the group's queued tasks on the caller meanwhile, so
  // that a caller which is itself a task never waits for a thread to be free;
  // waitUntil does so only on the pool's own threads, so that another caller
  // (a writer on a thread of its own) is there the moment it is ready, unless
  // the pool has fewer threads than there are cores.

  // Takes the bytes and one open-file slot when free.
  bool tryReserve(std::uint64_t bytes);
  // The same, only while half the memory and half the slots stay free for the
  // work that has to go on meanwhile.
  bool tryReserveSparing(std::uint64_t bytes);
  void release(std::uint64_t bytes);
  // Takes more memory for a task that holds a slot already, when free.
  bool tryTake(std::uint64_t bytes);
  // Gives back part of what a task holds; its open-file slot stays taken.
  void giveBack(std::uint64_t bytes);
  // The cost of the tasks that wait for a thread.
  std::uint64_t waitingCost();

 private:
  struct Task {
    std::function<bool()> run;
    WorkGroup* group;
  };
  // The first key starts first: the costliest, then the earliest.
  struct Key {
    std::uint64_t cost, order;
    bool operator<(const Key& other) const { return cost != other.cost ? cost > other.cost : order < other.order; }
  };

  void work();
  void queue(std::function<bool()> task, WorkGroup* group, std::uint64_t cost);
  // With the lock held: takes the first queued task of `group` (any group
  // when null), runs it unlocked and notes its end. False when none is queued.
  bool runOne(std::unique_lock<std::mutex>& lock, WorkGroup* group);
  void finished(std::unique_lock<std::mutex>& lock, WorkGroup* group, bool ok);
  bool reserveLocked(std::uint64_t bytes);
  // With the lock held: a task ended or memory came back.
  void changedLocked();

  std::mutex mutex_;
  std::condition_variable changed_, queued_;
  std::map<Key, Task> tasks_;
  std::uint64_t submitted_ = 0, waitingCost_ = 0, changes_ = 0;
  std::vector<std::thread> workers_;
  std::uint64_t budget_, free_;
  unsigned slots_, allSlots_;
  bool stopping_ = false;
  bool spareCores_ = false;  // fewer threads than cores
};

}  // namespace quillora
