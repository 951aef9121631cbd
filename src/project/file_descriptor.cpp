/*
 * Implements the owning descriptor and the read and write helpers over the POSIX calls. readAt,
 * writeAll and writeAt share transferAll, which repeats a call until the full count has moved.
 */
#include "project/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace quillora {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this test a self-move would close the descriptor it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool UniqueFd::closeChecked() {
  // Released before closing, so the destructor won't close the number again even if close fails.
  // An empty object reports success.
  int fd = release();
  return fd < 0 || ::close(fd) == 0;
}

namespace {

// Calls `step(done)` until all n bytes have gone, where each call moves what it
// can of the rest and returns the count or -1; EINTR only retries.
template <typename Step>
bool transferAll(std::size_t n, Step step) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t moved = step(done);
    if (moved < 0 && errno == EINTR) continue;
    // Zero means no progress, such as the end of the file, and ends the loop as a failure; bytes
    // already moved stay moved.
    if (moved <= 0) return false;
    done += static_cast<std::size_t>(moved);
  }
  return true;
}

}  // namespace

bool readAt(int fd, std::uint64_t position, void* data, std::size_t n) {
  auto* p = static_cast<std::uint8_t*>(data);
  return transferAll(n, [&](std::size_t done) {
    // Both the buffer and the file offset advance by done, and the descriptor's own position is
    // left alone.
    return ::pread(fd, p + done, n - done, static_cast<off_t>(position + done));
  });
}

bool writeAll(int fd, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return transferAll(n, [&](std::size_t done) { return ::write(fd, p + done, n - done); });
}

bool writeAt(int fd, std::uint64_t position, const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  return transferAll(n, [&](std::size_t done) {
    return ::pwrite(fd, p + done, n - done, static_cast<off_t>(position + done));
  });
}

ssize_t readSome(int fd, void* buffer, std::size_t n) {
  for (;;) {
    ssize_t got = ::read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace quillora
