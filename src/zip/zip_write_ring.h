#pragma once
// A second thread for one large entry: it takes the entry's bytes in order
// from a small ring of buffers, computes their CRC-32 and writes them, while
// the entry's own thread reads or inflates the next ones.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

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

  explicit WriteRing(int fd) : fd_(fd) {}
  ~WriteRing();
  WriteRing(const WriteRing&) = delete;
  WriteRing& operator=(const WriteRing&) = delete;

  // False when the system gives no thread or memory, or the most rings are
  // at work already: the caller writes on its own.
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
  void write();

  int fd_;
  std::uint8_t* buffers_ = nullptr;  // mapped, so that they go back to the system at once
  bool counted_ = false;
  std::size_t lengths_[slots] = {};
  std::mutex mutex_;
  std::condition_variable filled_, emptied_;
  std::uint64_t published_ = 0, consumed_ = 0;  // buffers handed over, and given back
  bool closed_ = false, failed_ = false;        // both guarded by the lock
  // The entry's thread's own.
  std::size_t fill_ = 0;
  bool holding_ = false, finished_ = false, succeeded_ = true;
  std::uint32_t crc_ = 0;
  std::thread writer_;
};

}  // namespace quillora
