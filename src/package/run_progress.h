#pragma once
// One progress bar over a whole pipeline run. The pipelines count each of
// their phases from 0 to that phase's own total; here every phase fills its
// share of the bar in turn, so what the bar shows never goes back. Counts may
// come from several threads, one at a time or at once.
#include <cstdint>
#include <mutex>
#include <vector>

namespace quillora {

class RunProgress {
 public:
  static constexpr int kWhole = 1000;

  // The phases' shares of the bar, in their order (any positive weights).
  explicit RunProgress(std::vector<double> shares);

  // A count lower than the last one, or against another total, begins the next
  // phase. Returns how much of the bar is full, 0 to kWhole.
  int report(std::uint64_t done, std::uint64_t total);

 private:
  std::vector<double> starts_;  // where each phase begins on the bar, and the end
  std::size_t phase_ = 0;
  bool begun_ = false;
  std::uint64_t lastDone_ = 0, lastTotal_ = 0;
  int shown_ = 0;
  std::mutex mutex_;
};

// The unpack: extracting the package carries nearly all the bytes (component
// archives small enough are expanded from memory on the way); expanding the
// rest of them follows.
inline std::vector<double> unpackPhaseShares() { return {0.8, 0.2}; }
// The pack: the component archives are deflated from the project's bytes,
// then the package from about as many.
inline std::vector<double> packPhaseShares() { return {0.5, 0.5}; }

}  // namespace quillora
