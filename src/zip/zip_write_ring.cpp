#include "zip/zip_write_ring.h"

#include <sys/mman.h>
#include <zlib.h>

#include <atomic>
#include <system_error>

#include "project/file_descriptor.h"

namespace quillora {

namespace {

constexpr std::size_t kMapped = WriteRing::slots * WriteRing::slotSize + WriteRing::inputBytes;
std::atomic<int> ringsFree{WriteRing::most};

}  // namespace

bool WriteRing::start() {
  crc_ = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  finished_ = true;  // until the writer runs
  if (ringsFree.fetch_sub(1) <= 0) {
    ringsFree.fetch_add(1);
    return false;
  }
  counted_ = true;
  void* mapped = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  buffers_ = static_cast<std::uint8_t*>(mapped);
  try {
    writer_ = std::thread([this] { write(); });
  } catch (const std::system_error&) {
    return false;
  }
  finished_ = false;
  return true;
}

WriteRing::~WriteRing() {
  finish();
  if (buffers_) ::munmap(buffers_, kMapped);
  if (counted_) ringsFree.fetch_add(1);
}

std::uint8_t* WriteRing::space() {
  if (!holding_) {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return published_ - consumed_ < slots; });
    holding_ = true;
  }
  return buffers_ + (published_ % slots) * slotSize + fill_;
}

bool WriteRing::put(const std::uint8_t*, std::size_t n) {
  fill_ += n;
  if (fill_ == slotSize) publish();
  std::lock_guard lock(mutex_);
  return !failed_;
}

void WriteRing::publish() {
  {
    std::lock_guard lock(mutex_);
    lengths_[published_ % slots] = fill_;
    ++published_;
  }
  filled_.notify_one();
  fill_ = 0;
  holding_ = false;
}

bool WriteRing::finish() {
  if (finished_ || !writer_.joinable()) return succeeded_;
  finished_ = true;
  if (holding_ && fill_ > 0) publish();
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  filled_.notify_one();
  writer_.join();
  succeeded_ = !failed_;
  return succeeded_;
}

void WriteRing::write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    filled_.wait(lock, [this] { return consumed_ < published_ || closed_; });
    if (consumed_ == published_) return;
    const std::uint8_t* data = buffers_ + (consumed_ % slots) * slotSize;
    const std::size_t n = lengths_[consumed_ % slots];
    const bool failed = failed_;
    lock.unlock();
    // After a failed write the rest is only given back, so the other side never waits for room.
    bool ok = true;
    if (!failed) {
      crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(n)));
      ok = writeAll(fd_, data, n);
    }
    lock.lock();
    if (!ok) failed_ = true;
    ++consumed_;
    emptied_.notify_one();
  }
}

}  // namespace quillora
