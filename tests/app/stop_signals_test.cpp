/*
 * Checks that a StopSignals object records SIGINT or SIGTERM while it lives, and that its end
 * brings back the handler from before. Each test installs a handler of its own first and then
 * raises the signal in its own thread, where raise() returns only after the handler has run, so
 * the checks can follow at once.
 */
#include "app/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

namespace quillora {
namespace {

// Atomic because a signal handler writes it.
std::atomic<int> earlierHandlerGot{0};
extern "C" void earlierHandler(int signal) { earlierHandlerGot = signal; }

// Sets a signal's handler for the test's length and puts the one before back.
struct HandlerFor {
  int signal;
  struct sigaction before {};
  HandlerFor(int s, void (*handler)(int)) : signal(s) {
    struct sigaction set {};
    set.sa_handler = handler;
    sigemptyset(&set.sa_mask);
    ::sigaction(signal, &set, &before);
  }
  ~HandlerFor() { ::sigaction(signal, &before, nullptr); }
};

TEST(StopSignals, NotesEitherSignalInsteadOfEndingAndGivesTheEarlierHandlersBack) {
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    HandlerFor earlier(signal, earlierHandler);
    earlierHandlerGot = 0;
    {
      const StopSignals stops;
      EXPECT_EQ(StopSignals::received(), 0);
      ::raise(signal);
      EXPECT_EQ(StopSignals::received(), signal);
      EXPECT_EQ(earlierHandlerGot, 0);
    }
    ::raise(signal);
    EXPECT_EQ(earlierHandlerGot, signal) << "the handler from before is back";
    const StopSignals again;
    EXPECT_EQ(StopSignals::received(), 0) << "a new run starts with nothing received";
  }
}

// A process started with SIGINT ignored must go on ignoring it, so the object may not put its own
// handler in place of SIG_IGN.
TEST(StopSignals, ASignalIgnoredFromTheStartStaysIgnored) {
  HandlerFor ignored(SIGINT, SIG_IGN);
  const StopSignals stops;
  ::raise(SIGINT);
  EXPECT_EQ(StopSignals::received(), 0);
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace quillora
