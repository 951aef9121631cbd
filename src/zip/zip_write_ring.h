#pragma once
// A second thread for one large entry: a task of the pool takes the entry's
// bytes in order from a small ring of buffers, computes their CRC-32 and
// writes them, while the entry's own thread reads or inflates the next ones.
// Where no thread of the pool is free, the entry's thread writes them itself.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "zip/zip_pool.h"

namespace quillora {

class WriteRing {
 public:
  static constexpr std::size_t slots = 4;
  static constexpr std::size_t slotSize = 1u << 20;
  // Entries from this size on are worth a second thread.
  static constexpr std::uint64_t entriesFrom = 4u << 20;
  static constexpr std::size_t inputBytes = 256u << 10;
  // Rings at once in the whole program, so that the memory they hold stays
  // the same however many threads and extractions there are.
  static constexpr int most = 4;

  WriteRing(int fd, WorkPool& pool) : fd_(fd), pool_(pool) {}
  ~WriteRing();
  WriteRing(const WriteRing&) = delete;
  WriteRing& operator=(const WriteRing&) = delete;

  // False when the system gives no memory, or the most rings are at work
  // already: the caller writes on its own.
  bool start();

  // Where the next bytes go (waits for a free buffer), and how many fit there.
  std::uint8_t* space();
  std::size_t room() const { return slotSize - fill_; }
  // Where the compressed bytes are read to: larger than the caller's own.
  std::uint8_t* input(std::uint8_t*) { return buffers_ + slots * slotSize; }
  std::size_t inputSize() const { return inputBytes; }
  // Takes `n` bytes just placed at space(); false once a write has failed.
  bool put(const std::uint8_t* data, std::size_t n);
  // Hands over the rest and waits for every write: true when all succeeded.
  bool finish();
  // The CRC-32 of the bytes written, once finished.
  std::uint32_t crc() const { return crc_; }

 private:
  void publish();
  // With the lock held: whether a buffer waits and nobody writes one now;
  // then the caller is the one that writes.
  bool takeTurn();
  // With the lock held and the turn taken: writes the oldest buffer.
  void writeOldest(std::unique_lock<std::mutex>& lock);
  // With the lock held: a task to write what waits, unless one is on its way.
  void schedule();

  int fd_;
  WorkPool& pool_;
  WorkGroup tasks_;
  std::uint8_t* buffers_ = nullptr;  // mapped, so that they go back to the system at once
  bool counted_ = false;
  std::size_t lengths_[slots] = {};
  std::mutex mutex_;
  std::condition_variable emptied_;
  // All guarded by the lock: buffers handed over and given back, whether one
  // is being written, whether a task to write them is on its way.
  std::uint64_t published_ = 0, consumed_ = 0;
  bool writing_ = false, scheduled_ = false, failed_ = false;
  // The entry's thread's own.
  std::size_t fill_ = 0;
  bool holding_ = false, started_ = false, finished_ = false, succeeded_ = true;
  std::uint32_t crc_ = 0;  // of the bytes written so far, by whoever writes them
};

}  // namespace quillora
