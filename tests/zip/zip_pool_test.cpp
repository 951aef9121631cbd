#include "zip/zip_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace quillora::test {
namespace {

// Holds the pool's threads until let go, so that what is queued meanwhile
// waits for them.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return open; });
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      open = true;
    }
    changed.notify_all();
  }
};

TEST(WorkPool, TheCostliestWaitingTaskStartsFirst) {
  WorkPool pool(1);
  Gate gate;
  WorkGroup held, ordered, idle;
  std::mutex mutex;
  std::vector<int> order;
  pool.submit(held, [&] {
    gate.wait();
    return true;
  });
  const std::pair<int, std::uint64_t> tasks[] = {{1, 10}, {2, 500}, {3, 0}, {4, 500}, {5, 70}, {6, WorkPool::joining}};
  for (const auto& [id, cost] : tasks)
    pool.submit(
        ordered,
        [&, id = id] {
          std::lock_guard lock(mutex);
          order.push_back(id);
          return true;
        },
        cost);
  EXPECT_EQ(pool.waitingCost(), 10u + 500 + 0 + 500 + 70 + 0) << "work joining work begun is not waiting to begin";
  gate.release();
  // A waiter runs only its own group's queued tasks: this one has none, so
  // the one thread takes them all, in its order.
  pool.waitUntil(idle, [&] {
    std::lock_guard lock(mutex);
    return order.size() == 6;
  });
  EXPECT_TRUE(pool.wait(ordered));
  EXPECT_TRUE(pool.wait(held));
  EXPECT_EQ(order, (std::vector<int>{6, 2, 4, 5, 1, 3})) << "joining first, then by cost; equal costs keep their order";
}

TEST(WorkPool, AGroupIsWaitedForWholeAndTellsWhetherATaskFailed) {
  WorkPool pool(3);
  struct Case {
    const char* what;
    std::set<int> failing;
    bool throws;
  };
  const Case cases[] = {{"all succeed", {}, false}, {"one returns false", {7}, false}, {"one throws", {12}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkGroup group;
    std::atomic<int> ran = 0;
    for (int i = 0; i < 20; ++i)
      pool.submit(group, [&, i] {
        std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 3)));
        ++ran;
        if (c.failing.count(i) && c.throws) throw std::bad_alloc();
        return !c.failing.count(i);
      });
    EXPECT_EQ(pool.wait(group), c.failing.empty());
    EXPECT_EQ(ran.load(), 20) << "every task ended before the wait did";
    // A group waited for is ready to be used again, its failure told once.
    pool.submit(group, [] { return true; });
    EXPECT_TRUE(pool.wait(group));
  }
}

// Every thread of the pool runs a task that waits for tasks of its own: the
// waiters run them, as there is no other thread to.
TEST(WorkPool, TasksThatWaitForTasksFinishOnEveryThreadCount) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    WorkPool pool(threads);
    WorkGroup outer;
    std::atomic<int> leaves = 0;
    std::function<bool(int)> nest = [&](int depth) {
      if (depth == 0) {
        ++leaves;
        return true;
      }
      WorkGroup inner;
      for (int i = 0; i < 3; ++i) pool.submit(inner, [&, depth] { return nest(depth - 1); }, depth);
      return pool.wait(inner);
    };
    for (unsigned i = 0; i < 2 * threads; ++i) pool.submit(outer, [&] { return nest(3); }, 100);
    EXPECT_TRUE(pool.wait(outer));
    EXPECT_EQ(leaves.load(), static_cast<int>(2 * threads * 27));
  }
}

TEST(WorkPool, WaitingUntilAConditionRunsTheGroupsTasksOnlyOnThePoolsThreadsAndWakesOnReturnedMemory) {
  WorkPool pool(2, 1000, 3);
  Gate gate;
  WorkGroup blocked, outer, mine;
  // One thread held: a task on the other that waits for its group runs the
  // group's work itself, as no other thread can.
  pool.submit(blocked, [&] {
    gate.wait();
    return true;
  });
  std::atomic<int> done = 0;
  std::promise<void> waited;
  pool.submit(outer, [&] {
    for (int i = 0; i < 5; ++i) pool.submit(mine, [&] { return ++done > 0; });
    pool.waitUntil(mine, [&] { return done == 5; });
    waited.set_value();
    return true;
  });
  waited.get_future().wait();
  EXPECT_EQ(done.load(), 5);
  EXPECT_TRUE(pool.wait(outer));

  // A waiter of its own, such as an archive's writer, leaves the work to a
  // pool that has a thread for every core, and only looks at its condition.
  WorkPool everyCore(std::max(2u, std::thread::hardware_concurrency()));
  WorkGroup theirs;
  std::mutex mutex;
  std::vector<std::thread::id> ranOn;
  for (int i = 0; i < 5; ++i)
    everyCore.submit(theirs, [&] {
      std::lock_guard lock(mutex);
      ranOn.push_back(std::this_thread::get_id());
      return true;
    });
  everyCore.waitUntil(theirs, [&] {
    std::lock_guard lock(mutex);
    return ranOn.size() == 5;
  });
  EXPECT_EQ(std::count(ranOn.begin(), ranOn.end(), std::this_thread::get_id()), 0);
  EXPECT_TRUE(everyCore.wait(theirs));

  // The bound: memory and open-file slots, and more memory for a slot held.
  EXPECT_TRUE(pool.tryReserve(600));
  EXPECT_FALSE(pool.tryReserve(500)) << "over the budget";
  EXPECT_FALSE(pool.tryReserveSparing(100)) << "less than half is free";
  EXPECT_TRUE(pool.tryReserve(300));
  EXPECT_TRUE(pool.tryTake(100));
  EXPECT_FALSE(pool.tryTake(1));
  pool.giveBack(100);
  EXPECT_TRUE(pool.tryReserve(0));
  EXPECT_FALSE(pool.tryReserve(0)) << "every slot is taken";
  std::thread giver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pool.release(600);
  });
  // Nothing of its group is left to run: the waiter sleeps until the room comes back.
  bool reserved = false;
  pool.waitUntil(mine, [&] { return reserved = pool.tryReserve(500); });
  EXPECT_TRUE(reserved);
  giver.join();
  gate.release();
  EXPECT_TRUE(pool.wait(blocked));
}

}  // namespace
}  // namespace quillora::test
