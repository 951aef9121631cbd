#include "zip/deflate_replay.h"

#include <algorithm>

#include "zip/deflate_blocks.h"
#include "zip/deflate_symbols.h"

namespace quillora::deflating {

namespace {

// Symbols in each block but the last, for memory level 8.
constexpr std::uint64_t kBlockSymbols = (1u << (8 + 6)) - 1;
// The farthest back the encoder holds the input (its window less the lookahead).
constexpr std::uint64_t kMaxDistance = 32768 - 262;

// Calls take(symbol) for the symbols of [from, to) in the parse; neither end
// may fall inside a match.
template <class Take>
Replayed symbolsOf(const Parse& parse, const Resume& resume, std::uint64_t from, std::uint64_t to, Take&& take) {
  SymbolReader reader(parse.stream->data(), parse.stream->size());
  std::uint64_t position = parse.start;
  if (resume.stream == parse.start && resume.position > parse.start && resume.position <= from) {
    reader.seek(resume.bit);
    position = resume.position;
  }
  while (position < to) {
    switch (reader.next()) {
      case SymbolReader::Step::Literal:
        if (position >= from) take(literalSymbol(reader.literal()));
        ++position;
        break;
      case SymbolReader::Step::Match: {
        const unsigned length = reader.length();
        if (position >= from) {
          if (position + length > to) return Replayed::Broken;
          take(matchSymbol(length, reader.distance()));
        } else if (position + length > from) {
          return Replayed::Broken;
        }
        position += length;
        break;
      }
      case SymbolReader::Step::BlockStart: {
        if (reader.blockType() != 0) break;
        const std::uint64_t length = reader.storedLength();
        if (position + length > from) {
          // A block cut at its count with as many bytes as symbols holds
          // literals only; any other hides where its matches were.
          if (reader.lastBlock() || length != kBlockSymbols) return Replayed::Hidden;
          const std::uint8_t* bytes = parse.stream->data() + reader.storedOffset();
          const std::uint64_t first = std::max(from, position), stop = std::min(to, position + length);
          for (std::uint64_t at = first; at < stop; ++at) take(literalSymbol(bytes[at - position]));
        }
        position += length;
        break;
      }
      case SymbolReader::Step::BlockEnd:
        break;
      default:
        return Replayed::Broken;
    }
  }
  return Replayed::Done;
}

// Gathers symbols into blocks as the encoder cuts them and writes each.
class BlockMaker {
 public:
  BlockMaker(std::uint64_t start, const ReadAt& read, std::vector<std::uint8_t>& out, std::vector<LaidBlock>& laid)
      : read_(read), out_(out), laid_(laid), writer_(out), blockStart_(start) {
    symbols_.reserve(kBlockSymbols);
  }

  void add(Symbol s) {
    // A full block is cut when a symbol follows it within the input.
    if (symbols_.size() == kBlockSymbols) write(false);
    symbols_.push_back(s);
    span_ += symbolLength(s);
  }
  // Ends the last block. The encoder cuts a full block as soon as a match
  // fills it, but a literal at the very end comes after its loop: that block
  // is the last, with no empty one after it.
  void finish() {
    if (symbols_.size() == kBlockSymbols && !isLiteral(symbols_.back())) write(false);
    write(true);
  }
  void finishWhole() {
    if (symbols_.size() == kBlockSymbols) write(false);
    else if (status_ == Replayed::Done) status_ = Replayed::Broken;
  }
  Replayed status() const { return status_; }
  std::uint64_t reached() const { return blockStart_ + span_; }
  std::size_t blocks() const { return laid_.size(); }
  void close() { writer_.align(); }

 private:
  void write(bool last) {
    if (status_ != Replayed::Done) return;
    const std::uint64_t startBit = writer_.bitPosition();
    const BlockType type = writeBlock(symbols_.data(), symbols_.size(), span_, last, true, writer_);
    if (type != BlockType::Stored) {
      laid_.push_back({startBit, writer_.bitPosition(), 0, 0, false, last});
    } else if (span_ > kMaxDistance) {
      // Its start may have slid out of the encoder's window by then.
      status_ = Replayed::Unsure;
    } else {
      writer_.align();
      const std::size_t offset = out_.size();
      out_.resize(offset + span_);
      if (span_ > 0 && !read_(blockStart_, out_.data() + offset, span_)) status_ = Replayed::ReadFailed;
      laid_.push_back({0, 0, offset, span_, true, last});
    }
    blockStart_ += span_;
    span_ = 0;
    symbols_.clear();
  }

  const ReadAt& read_;
  std::vector<std::uint8_t>& out_;
  std::vector<LaidBlock>& laid_;
  BitWriter writer_;
  std::vector<Symbol> symbols_;
  std::uint64_t blockStart_;
  std::size_t span_ = 0;
  Replayed status_ = Replayed::Done;
};

}  // namespace

Replayed replayBlocks(const std::vector<Parse>& parses, const Resume& resume, std::uint64_t start, std::uint64_t end, std::uint64_t blocks,
                      bool last, const ReadAt& read, std::vector<std::uint8_t>& out, std::vector<LaidBlock>& laid) {
  out.clear();
  laid.clear();
  BlockMaker maker(start, read, out, laid);
  std::uint64_t reached = start;
  for (const Parse& p : parses) {
    const std::uint64_t from = std::max(start, p.from), to = std::min(end, p.until);
    if (from >= to) continue;
    if (from != reached) return Replayed::Broken;
    const Replayed r = symbolsOf(p, from == start ? resume : Resume{}, from, to, [&](Symbol s) { maker.add(s); });
    if (r != Replayed::Done) return r;
    if (maker.status() != Replayed::Done) return maker.status();
    reached = to;
  }
  if (reached != end) return Replayed::Broken;
  if (last) maker.finish();
  else maker.finishWhole();
  maker.close();
  if (maker.status() != Replayed::Done) return maker.status();
  if (maker.reached() != end || (!last && maker.blocks() != blocks)) return Replayed::Broken;
  return Replayed::Done;
}

}  // namespace quillora::deflating
