#include "app/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace quillora {

namespace {

// Written by the handler, read by the work's threads: it must need no lock.
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction earlierInt {}, earlierTerm {};

extern "C" void noteSignal(int signal) { receivedSignal.store(signal, std::memory_order_relaxed); }

void catchSignal(int signal, struct sigaction& earlier) {
  ::sigaction(signal, nullptr, &earlier);
  if (earlier.sa_handler == SIG_IGN) return;
  struct sigaction caught {};
  caught.sa_handler = noteSignal;
  sigemptyset(&caught.sa_mask);
  // Reads and writes in progress carry on: the work stops at its next check, not with a failed call.
  caught.sa_flags = SA_RESTART;
  ::sigaction(signal, &caught, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  receivedSignal = 0;
  catchSignal(SIGINT, earlierInt);
  catchSignal(SIGTERM, earlierTerm);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &earlierInt, nullptr);
  ::sigaction(SIGTERM, &earlierTerm, nullptr);
}

int StopSignals::received() { return receivedSignal.load(std::memory_order_relaxed); }

}  // namespace quillora
