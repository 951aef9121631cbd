#pragma once
// The parallel deflate with our own parser in phase one: each chunk's
// matches are kept as they are found (positions, lengths, distances; the
// literals are the input between them), joined where neighbouring parses
// both carry nothing over, and the single stream's blocks are written
// straight from them, with no bit stream written and read back. It takes
// input zlib would store as readily as any other.
#include "zip/deflate_parallel.h"

namespace quillora::deflating {

ParallelResult deflateDirect(std::uint64_t size, const ReadAt& read, const WriteOut& write, unsigned threads,
                             const Spawn& spawn, std::uint32_t& crc, const ParallelTuning& tuning,
                             ParallelCounts* counts);

}  // namespace quillora::deflating
