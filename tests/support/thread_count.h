#pragma once
// QUILLORA_THREADS for a scope: set before any thread starts, put back after.
#include <cstdlib>
#include <optional>
#include <string>

namespace quillora::test {

class ThreadCount {
 public:
  explicit ThreadCount(const char* count) {
    if (const char* value = std::getenv("QUILLORA_THREADS")) saved_ = value;
    set(count);
  }
  ~ThreadCount() {
    if (saved_) ::setenv("QUILLORA_THREADS", saved_->c_str(), 1);
    else ::unsetenv("QUILLORA_THREADS");
  }
  ThreadCount(const ThreadCount&) = delete;
  ThreadCount& operator=(const ThreadCount&) = delete;

  void set(const char* count) { ::setenv("QUILLORA_THREADS", count, 1); }

 private:
  std::optional<std::string> saved_;
};

}  // namespace quillora::test
