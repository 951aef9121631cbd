#pragma once
// Writes the blocks of one deflate stream for a stretch of its input from
// the symbols that parses of that input already found, without parsing again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zip/deflate_parallel.h"

namespace quillora::deflating {

// A raw deflate stream of the input from `start`, whose symbols in
// [from, until) are those of the stream being written.
struct Parse {
  std::shared_ptr<const std::vector<std::uint8_t>> stream;
  std::uint64_t start = 0, from = 0, until = 0;
};

// Where to start reading the parse whose stream starts at `stream`: the bit
// a block starts at, and the input position there.
struct Resume {
  std::uint64_t stream = 0, bit = 0, position = 0;
};

// A block in `out`: bits startBit..endBit, or for a stored one its bytes,
// whose header is padded to the byte of the stream it is laid in.
struct LaidBlock {
  std::uint64_t startBit = 0, endBit = 0;
  std::size_t storedOffset = 0, storedLength = 0;
  bool stored = false, last = false;
};

enum class Replayed {
  Done,
  Hidden,     // a parse stored a block there: its symbols are not known
  Unsure,     // stored, where the encoder may no longer have held the bytes
  Broken,     // the parses do not reach, or do not meet the edges
  ReadFailed,
};

// Writes into `out` the blocks of [start, end) that begins at a block edge:
// `blocks` whole blocks ending at `end`, or with `last` all up to the last
// block, `end` being the end of the input. `parses` cover the stretch in order;
// the one that holds `start` is read from `resume` when that is one of its blocks.
Replayed replayBlocks(const std::vector<Parse>& parses, const Resume& resume, std::uint64_t start, std::uint64_t end, std::uint64_t blocks,
                      bool last, const ReadAt& read, std::vector<std::uint8_t>& out, std::vector<LaidBlock>& laid);

}  // namespace quillora::deflating
