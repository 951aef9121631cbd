#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace quillora {

// Owns one open file descriptor and closes it once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  ~UniqueFd();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }
  int release();
  // Closes now; false when close reports an error (a write that did not reach the disk).
  bool closeChecked();

 private:
  int fd_ = -1;
};

// Each retries on EINTR and on short transfers; false on an error or an early end of file.
bool readAt(int fd, std::uint64_t position, void* data, std::size_t n);
bool writeAll(int fd, const void* data, std::size_t n);
bool writeAt(int fd, std::uint64_t position, const void* data, std::size_t n);
// One read of up to n bytes: the count, 0 at the end, -1 on an error.
ssize_t readSome(int fd, void* buffer, std::size_t n);

}  // namespace quillora
