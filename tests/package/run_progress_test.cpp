/*
 * Checks how RunProgress turns (done, total) counts into one figure out of 1000, both in sequence
 * and from four threads. No call announces a new phase: the expected values have it follow from a
 * falling count or a changed total.
 */
#include "package/run_progress.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quillora {
namespace {

struct Report {
  std::uint64_t done, total;
  int shown;
};

TEST(RunProgress, EachPhaseFillsItsShareAndTheBarNeverGoesBack) {
  struct Case {
    const char* what;
    std::vector<double> shares;
    std::vector<Report> reports;
  };
  // With shares 3 and 1, 200 of 400 gives 750 / 2 = 375, and 4 of 8 in the second phase gives 750
  // + 250 / 2 = 875.
  const Case cases[] = {
      {"two phases counted in bytes",
       {3, 1},
       {{0, 400, 0}, {200, 400, 375}, {400, 400, 750}, {0, 8, 750}, {4, 8, 875}, {8, 8, 1000}}},
      {"the next phase has the same total", {1, 1}, {{0, 10, 0}, {10, 10, 500}, {0, 10, 500}, {5, 10, 750}}},
      {"a phase with nothing to count is full at once", {1, 1}, {{0, 4, 0}, {4, 4, 500}, {0, 0, 1000}}},
      {"the end of a phase is lost between two posts", {1, 1}, {{0, 100, 0}, {50, 100, 250}, {1, 3, 666}}},
      {"more phases than shares stay in the last", {1}, {{0, 4, 0}, {4, 4, 1000}, {0, 4, 1000}, {2, 4, 1000}}},
      {"counts past the total and totals past an int", {1, 1},
       {{5'000'000'000ull, 4'000'000'000ull, 500}, {0, 3, 500}, {3, 3, 1000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunProgress progress(c.shares);
    // Order matters: each expected value depends on the reports before it.
    for (const Report& r : c.reports) EXPECT_EQ(progress.report(r.done, r.total), r.shown) << r.done << "/" << r.total;
  }
}

TEST(RunProgress, CountsFromSeveralThreadsStayWithinTheirPhase) {
  RunProgress progress({1, 1});
  progress.report(0, 4000);
  std::vector<std::thread> threads;
  std::vector<int> last(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&progress, &last, t] {
      // Each thread writes only its own element, read after the joins, so the vector needs no
      // lock.
      for (int i = 1; i <= 1000; ++i) last[static_cast<std::size_t>(t)] = progress.report(4000, 4000);
    });
  for (std::thread& thread : threads) thread.join();
  for (int shown : last) EXPECT_EQ(shown, 500) << "the same count again is no new phase";
}

}  // namespace
}  // namespace quillora
