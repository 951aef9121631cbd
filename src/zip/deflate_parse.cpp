/*
 * Turns a lazy parse into symbols and block cuts, and those into a raw deflate stream. The parse
 * feeds a sink that appends each symbol and, only when the parse runs from 0 to the input's end,
 * cuts blocks by symbol count. The writer then walks those blocks, so a partial parse, which
 * leaves the block list empty, gives it nothing to write.
 */
#include "zip/deflate_parse.h"

namespace quillora::deflating {

namespace {

constexpr std::size_t kBlockSymbols = (1u << (8 + 6)) - 1;

// Gathers the symbols, the clean points asked for and, for a parse of the
// whole input, the blocks as the encoder cuts them.
struct SymbolSink {
  ParsedSymbols& out;
  std::uint64_t cleanFrom, cleanUntil;
  const std::uint8_t* data;
  std::uint64_t base;
  bool whole;
  std::size_t inBlock = 0;
  std::uint64_t blockStart = 0;

  bool clean(std::uint64_t position) {
    if (position >= cleanFrom && position < cleanUntil) out.clean.push_back(position);
    return false;
  }
  void tally(std::uint64_t reached, std::uint64_t windowStart) {
    if (!whole || ++inBlock < kBlockSymbols) return;
    // Storable only if the block's first byte is still inside the window at the cut.
    out.blocks.push_back({inBlock, reached - blockStart, blockStart >= windowStart});
    inBlock = 0;
    blockStart = reached;
  }
  // A final literal is counted but never cuts: as symbol 16383 it leaves its block open to be the
  // last. A match filling the block there does cut, and an empty last block follows.
  void literal(std::uint64_t position, std::uint64_t windowStart, bool final) {
    out.symbols.push_back(literalSymbol(data[position - base]));
    if (!final) tally(position + 1, windowStart);
    else if (whole) ++inBlock;
  }
  void match(std::uint64_t position, unsigned length, unsigned distance, std::uint64_t windowStart) {
    out.symbols.push_back(matchSymbol(length, distance));
    tally(position + length, windowStart);
  }
};

}  // namespace

bool parseLazy(const ParseInput& in, std::uint64_t from, std::uint64_t until, ParsedSymbols& out,
               std::uint64_t cleanFrom, std::uint64_t cleanUntil) {
  out = ParsedSymbols{};
  const bool whole = from == 0 && until >= in.total;
  SymbolSink sink{out, cleanFrom, cleanUntil, in.data, in.base, whole, 0, from};
  if (!lazyParse(in, from, until, sink, out.end)) return false;
  // Added even with no symbols, since the writer marks the final entry as the stream's last block.
  if (whole)
    out.blocks.push_back(
        {sink.inBlock, out.end - sink.blockStart, sink.blockStart >= lazy::windowStartAt(out.end, in.total)});
  return true;
}

ParsedSymbols parseWhole(const std::uint8_t* data, std::size_t size) {
  ParsedSymbols out;
  parseLazy({data, size, 0, size}, 0, size, out);
  return out;
}

void writeParsed(const ParsedSymbols& parsed, const std::uint8_t* data, BitWriter& out) {
  std::size_t symbol = 0;
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < parsed.blocks.size(); ++i) {
    const ParsedBlock& block = parsed.blocks[i];
    const bool last = i + 1 == parsed.blocks.size();
    if (writeBlock(parsed.symbols.data() + symbol, block.symbols, block.span, last, block.storable, out) ==
        BlockType::Stored)
      writeStoredBlock(data + at, block.span, last, out);
    // Symbols and input bytes advance separately, as one match covers many bytes.
    symbol += block.symbols;
    at += block.span;
  }
  out.align();
}

}  // namespace quillora::deflating
