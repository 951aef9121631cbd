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
// Where a zlib parse stored a block and so hid its symbols, that segment is
// deflated again from the edge before it; input that zlib would store much
// of is parsed by our own parser instead (deflate_direct.h), whose matches
// go straight to the block writer.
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

// Which parser finds the chunks' symbols: zlib's, read back from its
// output, or ours; Measured lets samples of the input decide.
enum class PhaseOne { Measured, Zlib, Own };

struct ParallelTuning {
  std::size_t chunk = 0;    // bytes parsed by one task; 0 picks one from the round and the threads
  std::size_t slack = 32 << 10;  // how far past its chunk a task parses to meet the next one
  std::size_t segment = 0;  // bytes encoded by one task at least; 0 is half a chunk
  // Input worked on at once, which bounds the memory held; 0 picks 16 MB for
  // zlib's parser and 8 MB for ours, whose matches take about a byte each of text.
  std::uint64_t round = 0;
  std::uint64_t longestSegment = 16 << 20;  // past this without a place to cut, it gives up
  PhaseOne parse = PhaseOne::Measured;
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
  PhaseOne parse = PhaseOne::Measured;  // the parser that ran
  std::size_t mostHeld = 0;  // bytes of parsed symbols held at once, at most
};

// Which parser phase one takes for input of that size, judged by samples
// across it: zlib's where they all shrink, ours where zlib would store some;
// the samples are deflated by up to `threads` tasks at once when `spawn` is given.
PhaseOne measureInput(std::uint64_t size, const ReadAt& read, unsigned threads = 1, const Spawn& spawn = {});

// Deflates the `size` bytes that `read` gives into `write`, with up to
// `threads` tasks at once (the caller's among them), and sets `crc` to their
// CRC-32. After Declined or a failure, what was written is to be thrown away.
ParallelResult deflateParallel(std::uint64_t size, const ReadAt& read, const WriteOut& write, unsigned threads,
                               const Spawn& spawn, std::uint32_t& crc, const ParallelTuning& tuning = {},
                               ParallelCounts* counts = nullptr);

}  // namespace quillora::deflating
