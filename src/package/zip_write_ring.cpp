/*
 * Passes filled buffers to a thread that checksums and writes them, so the producer can go on
 * while the disk works. The producer calls start, then space and put in turn, then finish, which
 * publishes the last partial slot and joins the thread. The mutex guards the counters and flags;
 * slot contents are used outside it, as a slot belongs to one side at a time.
 */
#include "package/zip_write_ring.h"

#include <zlib.h>

#include <system_error>

#include "project/file_descriptor.h"

namespace quillora {

bool WriteRing::start() {
  crc_ = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  try {
    buffers_.reset(new std::uint8_t[slots * slotSize + inputBytes]);
    writer_ = std::thread([this] { write(); });
  } catch (const std::bad_alloc&) {
    finished_ = true;
    return false;
  } catch (const std::system_error&) {
    finished_ = true;
    return false;
  }
  return true;
}

std::uint8_t* WriteRing::space() {
  if (!holding_) {
    std::unique_lock lock(mutex_);
    emptied_.wait(lock, [this] { return published_ - consumed_ < slots; });
    holding_ = true;
  }
  return buffers_.get() + (published_ % slots) * slotSize + fill_;
}

// The bytes are already in the slot, placed through the pointer from space(), so only their number
// counts. It must not exceed the room left in the slot.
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
    // Closing alone does not end the loop: published slots are handled first.
    if (consumed_ == published_) return;
    const std::uint8_t* data = buffers_.get() + (consumed_ % slots) * slotSize;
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
