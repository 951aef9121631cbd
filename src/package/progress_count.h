#pragma once
// Counting one step of a pipeline for its progress callback: from 0 to the
// step's total, never past it, and always ending at it. Work on several
// threads may count at once; the callback still sees the counts in order.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>

namespace quillora {

using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

class ProgressCount {
 public:
  ProgressCount(const ProgressCallback& callback, std::uint64_t total) : callback_(callback), total_(total) {
    if (callback_) callback_(0, total_);
  }
  void add(std::uint64_t amount) {
    std::lock_guard lock(mutex_);
    done_ = std::min(total_, done_ + amount);
    if (callback_) callback_(done_, total_);
  }
  // The step is over: whatever was not counted (files that changed since they
  // were weighed) is counted now.
  void finish() {
    std::lock_guard lock(mutex_);
    if (done_ == total_) return;  // said already
    done_ = total_;
    if (callback_) callback_(done_, total_);
  }

 private:
  const ProgressCallback& callback_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::mutex mutex_;
};

}  // namespace quillora
