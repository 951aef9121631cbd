#include "zip/zip_write_ring.h"

#include <sys/mman.h>
#include <zlib.h>

#include <atomic>

#include "project/file_descriptor.h"

namespace quillora {

namespace {

constexpr std::size_t kMapped = WriteRing::slots * WriteRing::slotSize + WriteRing::inputBytes;
std::atomic<int> ringsFree{WriteRing::most};

}  // namespace

bool WriteRing::start() {
  crc_ = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  finished_ = true;  // until it has its buffers
  if (ringsFree.fetch_sub(1) <= 0) {
    ringsFree.fetch_add(1);
    return false;
  }
  counted_ = true;
  void* mapped = ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  buffers_ = static_cast<std::uint8_t*>(mapped);
  started_ = true;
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
    while (published_ - consumed_ >= slots) {
      if (takeTurn()) writeOldest(lock);  // the pool has no thread for it yet
      else emptied_.wait(lock);
    }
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
    schedule();
  }
  fill_ = 0;
  holding_ = false;
}

bool WriteRing::takeTurn() {
  if (writing_ || consumed_ == published_) return false;
  writing_ = true;
  return true;
}

void WriteRing::writeOldest(std::unique_lock<std::mutex>& lock) {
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
  writing_ = false;
  emptied_.notify_all();
  schedule();  // after the entry's own turn, what it left waits for a task again
}

void WriteRing::schedule() {
  if (scheduled_ || consumed_ == published_) return;
  scheduled_ = true;
  pool_.submit(
      tasks_,
      [this] {
        std::unique_lock lock(mutex_);
        while (takeTurn()) writeOldest(lock);
        scheduled_ = false;  // the entry's thread is writing, or nothing waits
        return true;
      },
      WorkPool::joining);
}

bool WriteRing::finish() {
  if (finished_ || !started_) return succeeded_;
  finished_ = true;
  if (holding_ && fill_ > 0) publish();
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (takeTurn()) writeOldest(lock);
      else if (writing_) emptied_.wait(lock);
      else break;
    }
  }
  // A task still queued finds nothing left and is run here, so none outlives the ring.
  pool_.wait(tasks_);
  std::lock_guard lock(mutex_);
  succeeded_ = !failed_;
  return succeeded_;
}

}  // namespace quillora
