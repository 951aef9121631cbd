#pragma once
// Finds the matches our archive streams' encoder finds (level 8, memory level
// 8, default strategy): its lazy parse, made choice for choice, so that the
// blocks written from these symbols are that encoder's bytes. Unlike reading
// the encoder's own output back, it gives the symbols of stretches the
// encoder would store too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zip/deflate_blocks.h"
#include "zip/deflate_lazy.h"

namespace quillora::deflating {

// A block as the encoder cuts it: its symbols, the input bytes they cover,
// and whether the encoder still holds those bytes when it ends the block (it
// may store it only then).
struct ParsedBlock {
  std::size_t symbols = 0;
  std::uint64_t span = 0;
  bool storable = false;
};

struct ParsedSymbols {
  std::vector<Symbol> symbols;  // from position `from` on
  std::uint64_t end = 0;        // where the symbols end
  // Positions in the asked range where the parse carries nothing over: the
  // symbols before it cover the input up to there, and those after it are
  // what a parse begun there would find.
  std::vector<std::uint64_t> clean;
  // Only for a parse of the whole input.
  std::vector<ParsedBlock> blocks;
};

// Parses from `from`, with the up to 32 KiB before it as history, as if the
// encoder had just ended a match there, until the first step at or past
// `until` (or the end of the input). Clean points in [cleanFrom, cleanUntil)
// are noted. `input` must hold [from - 32 KiB, until + 262) where the input
// has them; false when it does not.
bool parseLazy(const ParseInput& input, std::uint64_t from, std::uint64_t until, ParsedSymbols& out,
               std::uint64_t cleanFrom = 0, std::uint64_t cleanUntil = 0);

// The whole input's symbols and blocks, as the encoder's single stream has them.
ParsedSymbols parseWhole(const std::uint8_t* data, std::size_t size);

// Writes the blocks of a whole parse: the encoder's raw stream of `data`.
void writeParsed(const ParsedSymbols& parsed, const std::uint8_t* data, BitWriter& out);

}  // namespace quillora::deflating
