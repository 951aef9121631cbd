#pragma once
// Deflates one large input on many threads into exactly the bytes zlib writes
// for it in a single raw stream (level 8, memory level 8, default strategy).
//
// zlib's lazy parser forgets everything but the last 32 KiB of input each
// time a match ends, and cuts a block every 16383 symbols. So the input is
// first parsed in overlapping chunks side by side, each primed with the 32 KiB
// before it; where two neighbours end a match at the same place, the later one
// goes on exactly as the single stream would. That gives the single stream's
// symbols everywhere, hence its block edges; the blocks are then written from
// those symbols in segments side by side, and their bits laid end to end.
// Where a parse stored a block and so hid its symbols, that segment is
// deflated again from the edge before it.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace quillora::deflating {

// Reads exactly `n` bytes at `offset`.
using ReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* to, std::size_t n)>;
// Takes the next bytes of the stream.
using WriteOut = std::function<bool(const std::uint8_t* data, std::size_t n)>;
// Runs a task on another thread some time later, or at once.
using Spawn = std::function<void(std::function<void()>)>;

struct ParallelTuning {
  std::size_t chunk = 0;    // bytes parsed by one task; 0 picks one from the round and the threads
  std::size_t slack = 32 << 10;  // how far past its chunk a task parses to meet the next one
  std::size_t segment = 0;  // bytes encoded by one task at least; 0 is half a chunk
  std::uint64_t round = 16 << 20;  // input worked on at once, which bounds the memory held
  std::uint64_t longestSegment = 16 << 20;  // past this without a place to cut, it gives up
  bool judge = true;  // false: the caller found it worthSpreading already
};

enum class ParallelResult {
  Done,
  Declined,  // nothing went wrong, but this input is deflated on one thread
  ReadFailed,
  WriteFailed,
};

struct ParallelCounts {
  std::size_t chunks = 0, segments = 0;
  std::size_t reparsed = 0;  // segments whose symbols the parse hid, deflated again
};

// Whether input of that size, judged by samples across it, is one deflateParallel
// spreads over threads rather than declines; the samples are deflated by up
// to `threads` tasks at once when `spawn` is given.
bool worthSpreading(std::uint64_t size, const ReadAt& read, unsigned threads = 1, const Spawn& spawn = {});

// Deflates the `size` bytes that `read` gives into `write`, with up to
// `threads` tasks at once (the caller's among them), and sets `crc` to their
// CRC-32. After Declined or a failure, what was written is to be thrown away.
ParallelResult deflateParallel(std::uint64_t size, const ReadAt& read, const WriteOut& write, unsigned threads,
                               const Spawn& spawn, std::uint32_t& crc, const ParallelTuning& tuning = {},
                               ParallelCounts* counts = nullptr);

}  // namespace quillora::deflating
