#pragma once
// How the parallel deflate runs its tasks: on the caller and on helpers it
// spawns, the caller never waiting on a task nobody took.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "zip/deflate_parallel.h"

namespace quillora::deflating {

// How an input is cut for its parses: each chunk two a thread in each round
// (or in the whole of a smaller input), never under 128 KiB, where its 33 KiB
// overlap with the next would cost too much, nor over 4 MiB.
struct ChunkPlan {
  std::uint64_t chunk = 0;     // bytes one task parses
  std::size_t count = 0;       // chunks in the input
  std::size_t perRound = 0;    // chunks parsed at once
};

inline ChunkPlan planChunks(std::uint64_t round, std::uint64_t size, unsigned threads, const ParallelTuning& tuning) {
  ChunkPlan plan;
  plan.chunk = tuning.chunk > 0 ? tuning.chunk
                                : std::clamp<std::uint64_t>(std::min(round, size) / (2 * threads), 128 * 1024, 4u << 20);
  plan.count = static_cast<std::size_t>(std::max<std::uint64_t>(size / plan.chunk, 1));
  plan.perRound = static_cast<std::size_t>(std::max<std::uint64_t>(round / plan.chunk, 1));
  return plan;
}

// Runs fn(0) .. fn(n - 1) on the caller and on helpers it spawns. The caller
// never waits for a task nobody has taken, so helpers stuck behind other work
// in a shared pool cannot hold it up; a helper that starts late finds nothing
// left and returns.
inline void forEach(std::size_t n, unsigned threads, const Spawn& spawn, const std::function<void(std::size_t)>& fn) {
  struct Shared {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0, count = 0;
    const std::function<void(std::size_t)>* fn = nullptr;
  };
  if (n == 0) return;
  auto shared = std::make_shared<Shared>();
  shared->count = n;
  shared->fn = &fn;
  auto work = [](Shared& s) {
    for (;;) {
      const std::size_t i = s.next.fetch_add(1);
      if (i >= s.count) return;
      (*s.fn)(i);
      std::lock_guard lock(s.mutex);
      if (++s.done == s.count) s.finished.notify_all();
    }
  };
  const std::size_t helpers = std::min<std::size_t>(threads > 0 ? threads - 1 : 0, n - 1);
  for (std::size_t h = 0; h < helpers; ++h) spawn([shared, work] { work(*shared); });
  work(*shared);
  std::unique_lock lock(shared->mutex);
  shared->finished.wait(lock, [&] { return shared->done == shared->count; });
}

}  // namespace quillora::deflating
