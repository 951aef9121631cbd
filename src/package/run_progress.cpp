/*
 * Scales the phases' weights to start points from 0 to 1, then maps each count into its phase's
 * stretch of the bar under a lock.
 */
#include "package/run_progress.h"

#include <algorithm>

namespace quillora {

RunProgress::RunProgress(std::vector<double> shares) {
  double sum = 0;
  for (double share : shares) sum += std::max(0.0, share);
  starts_.push_back(0);
  for (double share : shares) starts_.push_back(starts_.back() + (sum > 0 ? std::max(0.0, share) / sum : 0));
  if (starts_.size() == 1) starts_.push_back(1);  // no phases named: one
}

int RunProgress::report(std::uint64_t done, std::uint64_t total) {
  std::lock_guard lock(mutex_);
  const std::size_t last = starts_.size() - 2;
  // The last phase is never left, so starts_[phase_ + 1] stays in range.
  if (begun_ && (done < lastDone_ || total != lastTotal_) && phase_ < last) ++phase_;
  begun_ = true;
  lastDone_ = done;
  lastTotal_ = total;
  const double within = total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
  // Weights 1 and 3 start at 0 and 0.25; half of the second phase gives 0.625, shown as 625.
  const double at = starts_[phase_] + (starts_[phase_ + 1] - starts_[phase_]) * within;
  shown_ = std::max(shown_, std::clamp(static_cast<int>(at * kWhole), 0, kWhole));
  return shown_;
}

}  // namespace quillora
