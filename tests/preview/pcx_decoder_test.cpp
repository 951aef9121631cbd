/*
 * Builds PCX files in memory and checks what decodePcx makes of them. PcxFile turns a header
 * description and a pixel function into bytes: each line is laid out plane by plane, run-length
 * encoded and followed, if asked, by a 256-colour palette. One parameterised test decodes such
 * files and compares the result pixel by pixel with a second function that gives the expected
 * colour. The refusal tests start from a file that is known to decode and spoil one thing at a
 * time, so that an empty result can be put down to that change.
 */
#include "preview/pcx_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>

namespace quillora {
namespace {

// A PCX writer of the test's own, so that every field can be set wrongly too.
struct PcxFile {
  std::uint8_t version = 5, encoding = 1, bits = 8, planes = 1;
  // The header stores inclusive corners, not sizes, so width and height are turned into maximums
  // when the bytes are written.
  int xMin = 0, yMin = 0, width = 1, height = 1;
  int bytesPerLine = 0;  // 0: the smallest even count that holds a line
  std::array<std::uint32_t, 16> headerPalette{};
  bool vgaPalette = false;
  std::array<std::uint32_t, 256> vga{};
  // When set, all lines go through the encoder in one pass, so a run may cover the end of one line
  // and the start of the next. Otherwise each line is encoded by itself.
  bool runsAcrossLines = false;
  // The colour index (palettes) or 0xRRGGBB (true colour) of each pixel.
  std::function<std::uint32_t(int x, int y)> pixel = [](int, int) { return 0u; };

  // The size of one plane's line, not of all planes together. 25 pixels of 4 bits are 100 bits, so
  // 13 bytes, made even as 14.
  int lineBytes() const {
    if (bytesPerLine) return bytesPerLine;
    int n = (width * bits + 7) / 8;
    return n + n % 2;
  }

  // Lays out one unencoded line: the planes follow each other, each lineBytes() long, and bytes
  // past the last pixel stay zero as padding.
  std::vector<std::uint8_t> rawLine(int y) const {
    const int bpl = lineBytes();
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl) * planes, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t value = pixel(x, y);
      for (int p = 0; p < planes; ++p) {
        if (bits == 8 && planes >= 3) {
          // True colour puts red, green and blue, in that order, in the first three planes, and
          // the top byte of the value in the fourth.
          const int shift = p < 3 ? 16 - 8 * p : 24;
          line[p * bpl + x] = static_cast<std::uint8_t>(value >> shift);
        } else {
          // For palettes, plane p carries the index bits from p * bits upward. With four planes of
          // one bit, index 6 (binary 0110) sets a bit in planes 1 and 2 only.
          const unsigned part = (value >> (p * bits)) & ((1u << bits) - 1);
          const int bit = x * bits;
          // The leftmost pixel takes the highest bits of a byte: at 4 bits, pixel 0 is shifted by
          // 4 and pixel 1 by 0. The bound drops pixels that a too small bytesPerLine has no room
          // for.
          if (bit / 8 < bpl) line[p * bpl + bit / 8] |= static_cast<std::uint8_t>(part << (8 - bits - bit % 8));
        }
      }
    }
    return line;
  }

  // Run-length encodes raw and appends to out. A count byte has its two top bits set and the
  // length in the lower six, so a run ends at 63: 150 equal bytes become runs of 63, 63 and 24.
  static void encode(const std::vector<std::uint8_t>& raw, ByteBlock& out) {
    for (std::size_t i = 0; i < raw.size();) {
      std::size_t run = 1;
      while (i + run < raw.size() && raw[i + run] == raw[i] && run < 63) ++run;
      // A single byte of C0 or above would be read as a count if written bare, so it becomes a run
      // of one: C7 is written as C1 C7.
      if (run > 1 || (raw[i] & 0xC0) == 0xC0) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(raw[i]);
      } else {
        out.push_back(raw[i]);
      }
      i += run;
    }
  }

  // Assembles the whole file: 128 header bytes, the encoded lines, then the optional palette. No
  // field is checked, which is what lets a test write a malformed header.
  ByteBlock bytes() const {
    ByteBlock out(128, 0);
    // Header numbers are 16-bit, low byte first: 299 becomes 2B 01.
    auto word = [&](int at, int v) {
      out[at] = static_cast<std::uint8_t>(v);
      out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    out[0] = 0x0A;
    out[1] = version;
    out[2] = encoding;
    out[3] = bits;
    word(4, xMin);
    word(6, yMin);
    // The corner is inclusive: xMin 10 and width 30 give 39.
    word(8, xMin + width - 1);
    word(10, yMin + height - 1);
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) out[16 + 3 * i + c] = static_cast<std::uint8_t>(headerPalette[i] >> (16 - 8 * c));
    out[65] = planes;
    word(66, lineBytes());
    out[68] = 1;
    std::vector<std::uint8_t> all;
    for (int y = 0; y < height; ++y) {
      std::vector<std::uint8_t> line = rawLine(y);
      if (runsAcrossLines) {
        all.insert(all.end(), line.begin(), line.end());
      } else {
        encode(line, out);
      }
    }
    if (runsAcrossLines) encode(all, out);
    // The palette has to come last: a marker byte 0C, then 256 entries of red, green and blue, 769
    // bytes in all.
    if (vgaPalette) {
      out.push_back(0x0C);
      for (std::uint32_t c : vga)
        for (int s : {16, 8, 0}) out.push_back(static_cast<std::uint8_t>(c >> s));
    }
    return out;
  }
};

struct DecodeCase {
  const char* label;
  PcxFile file;
  std::function<std::uint32_t(int x, int y)> expected;  // 0xRRGGBB
};

// GoogleTest finds this by argument lookup and prints the label for a failing parameter instead of
// the raw bytes of the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.label; }

// Starts from the default one-pixel file and applies the change, so that a case can be written as
// one expression inside a table.
PcxFile with(std::function<void(PcxFile&)> change) {
  PcxFile f;
  change(f);
  return f;
}

// Sixteen different colours whose channels differ from each other, so that swapped channels or a
// wrong index show. Entry 1 is 0x10E106.
std::array<std::uint32_t, 16> sixteenColours() {
  std::array<std::uint32_t, 16> p{};
  for (std::uint32_t i = 0; i < 16; ++i) p[i] = (i * 0x10) << 16 | (0xF0 - i * 0x0F) << 8 | (i * 5 + 1);
  return p;
}

// The blue byte is the index itself, so no two entries are equal. Entry 200 is 0x37E8C8.
std::array<std::uint32_t, 256> vgaColours() {
  std::array<std::uint32_t, 256> p{};
  for (std::uint32_t i = 0; i < 256; ++i) p[i] = (255 - i) << 16 | ((i * 37) & 0xFF) << 8 | i;
  return p;
}

// Wide stretches of one value make runs; the rest changes every pixel, which
// also gives literal bytes of C0 and above that must be written as runs.
std::uint32_t patternIndex(int x, int y, unsigned colours) {
  if (x < 20) return static_cast<unsigned>(y) % colours;
  // Neighbours differ by 7, modulo the number of colours, so no run forms here. With 256 colours,
  // x 28 and y 0 give 196, which is C4 and needs a run of one.
  return static_cast<unsigned>(x * 7 + y * 3) % colours;
}

class DecodePcx : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodePcx, GivesThePixelsWritten) {
  const DecodeCase& c = GetParam();
  auto picture = decodePcx(c.file.bytes());
  // Stops the case here, since the lines below dereference the result; the size checks likewise
  // keep the indexing within argb.
  ASSERT_TRUE(picture.has_value()) << c.label;
  ASSERT_EQ(picture->width, c.file.width);
  ASSERT_EQ(picture->height, c.file.height);
  ASSERT_EQ(picture->argb.size(), static_cast<std::size_t>(c.file.width) * c.file.height);
  int wrong = 0;
  for (int y = 0; y < c.file.height; ++y)
    for (int x = 0; x < c.file.width; ++x) {
      // The expected functions give no alpha, and decoded pixels have to be fully opaque.
      const std::uint32_t want = 0xFF000000u | c.expected(x, y);
      const std::uint32_t got = picture->argb[static_cast<std::size_t>(y) * c.file.width + x];
      // Only the first three differences are described, so a wholly wrong picture does not flood
      // the log, but the total must still be zero.
      if (got != want && ++wrong <= 3)
        ADD_FAILURE() << c.label << " at " << x << "," << y << ": " << std::hex << got << " != " << want;
    }
  EXPECT_EQ(wrong, 0);
}

// The labels become the test names, so they may hold only letters, digits and underscores and must
// not repeat.
INSTANTIATE_TEST_SUITE_P(
    Variants, DecodePcx,
    ::testing::Values(
        DecodeCase{"eight_bit_palette",
                   with([](PcxFile& f) {
                     f.width = 70, f.height = 5, f.vgaPalette = true, f.vga = vgaColours();
                     f.pixel = [](int x, int y) { return patternIndex(x, y, 256); };
                   }),
                   [](int x, int y) { return vgaColours()[patternIndex(x, y, 256)]; }},
        DecodeCase{"eight_bit_runs_across_lines_and_odd_width",
                   with([](PcxFile& f) {
                     // A line of 33 pixels is stored in 34 bytes, and the last one must not turn
                     // up as a pixel.
                     f.width = 33, f.height = 4, f.vgaPalette = true, f.vga = vgaColours(), f.runsAcrossLines = true;
                     f.pixel = [](int x, int) { return x < 25 ? 200u : 9u; };
                   }),
                   [](int x, int) { return vgaColours()[x < 25 ? 200 : 9]; }},
        DecodeCase{"eight_bit_runs_longer_than_31",
                   with([](PcxFile& f) {
                     f.width = 300, f.height = 2, f.vgaPalette = true, f.vga = vgaColours();
                     // 150 equal pixels need counts up to 63, so all six count bits matter. The
                     // value C1 looks like a count itself and must be taken as data after one.
                     f.pixel = [](int x, int y) { return x < 150 ? 7u + y : 0xC1u; };
                   }),
                   [](int x, int y) { return vgaColours()[x < 150 ? 7 + y : 0xC1]; }},
        DecodeCase{"eight_bit_without_palette_is_grey",
                   with([](PcxFile& f) {
                     // Without a palette at the end of the file the index is the grey level: 0x2A
                     // becomes 0x2A2A2A.
                     f.width = 40, f.height = 3;
                     f.pixel = [](int x, int y) { return patternIndex(x, y, 256); };
                   }),
                   [](int x, int y) { return patternIndex(x, y, 256) * 0x010101u; }},
        DecodeCase{"twenty_four_bit",
                   with([](PcxFile& f) {
                     // A corner away from zero shows that the size is maximum minus minimum plus
                     // one, not the maximum alone.
                     f.width = 30, f.height = 6, f.planes = 3, f.xMin = 10, f.yMin = 100;
                     f.pixel = [](int x, int y) { return static_cast<std::uint32_t>(x * 8) << 16 | (y * 40) << 8 | 0xC7; };
                   }),
                   [](int x, int y) { return static_cast<std::uint32_t>(x * 8) << 16 | (y * 40) << 8 | 0xC7; }},
        DecodeCase{"four_planes_of_eight_bits_ignore_the_fourth",
                   with([](PcxFile& f) {
                     f.width = 9, f.height = 2, f.planes = 4;
                     // The fourth plane alternates between 80 and 00, yet each pixel must come out
                     // as the same 0x123456.
                     f.pixel = [](int x, int) { return 0x00123456u | (x % 2 ? 0u : 0x80000000u); };
                   }),
                   [](int, int) { return 0x123456u; }},
        DecodeCase{"one_bit_version_3_black_and_white",
                   with([](PcxFile& f) {
                     f.version = 3, f.bits = 1, f.width = 13, f.height = 3;
                     // The red and green in the header palette must have no effect: this kind of
                     // file is expected in black and white.
                     f.headerPalette[0] = 0xFF0000, f.headerPalette[1] = 0x00FF00;
                     f.pixel = [](int x, int y) { return static_cast<std::uint32_t>((x + y) % 3 == 0); };
                   }),
                   [](int x, int y) { return (x + y) % 3 == 0 ? 0xFFFFFFu : 0u; }},
        DecodeCase{"four_planes_of_one_bit_header_palette",
                   with([](PcxFile& f) {
                     // 27 one-bit pixels take 4 bytes in each plane, so a line has 16 bytes and an
                     // index is gathered from four places.
                     f.bits = 1, f.planes = 4, f.width = 27, f.height = 4, f.headerPalette = sixteenColours();
                     f.pixel = [](int x, int y) { return patternIndex(x, y, 16); };
                   }),
                   [](int x, int y) { return sixteenColours()[patternIndex(x, y, 16)]; }},
        DecodeCase{"four_bits_in_one_plane",
                   with([](PcxFile& f) {
                     f.bits = 4, f.width = 25, f.height = 3, f.headerPalette = sixteenColours();
                     f.pixel = [](int x, int y) { return patternIndex(x, y, 16); };
                   }),
                   [](int x, int y) { return sixteenColours()[patternIndex(x, y, 16)]; }},
        DecodeCase{"two_bits_in_one_plane",
                   with([](PcxFile& f) {
                     f.version = 2, f.bits = 2, f.width = 11, f.height = 2, f.headerPalette = sixteenColours();
                     f.pixel = [](int x, int y) { return patternIndex(x, y, 4); };
                   }),
                   [](int x, int y) { return sixteenColours()[patternIndex(x, y, 4)]; }},
        DecodeCase{"version_3_sixteen_colours_use_the_ega_palette",
                   with([](PcxFile& f) {
                     f.version = 3, f.bits = 1, f.planes = 4, f.width = 3, f.height = 1;
                     // A header palette is present but must be passed over: index 6 is expected as
                     // 0xAA5500, not as entry 6 of this table.
                     f.headerPalette = sixteenColours();
                     f.pixel = [](int x, int) { return std::array<std::uint32_t, 3>{1, 6, 14}[x]; };
                   }),
                   [](int x, int) { return std::array<std::uint32_t, 3>{0x0000AA, 0xAA5500, 0xFFFF55}[x]; }},
        DecodeCase{"padded_line_longer_than_needed",
                   with([](PcxFile& f) {
                     // Five pixels in a line of 12 bytes leave seven to skip. The index x + 10 * y
                     // gives each pixel its own colour, so a slipped line shows.
                     f.width = 5, f.height = 3, f.bytesPerLine = 12, f.vgaPalette = true, f.vga = vgaColours();
                     f.pixel = [](int x, int y) { return static_cast<std::uint32_t>(x + 10 * y); };
                   }),
                   [](int x, int y) { return vgaColours()[x + 10 * y]; }}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.label); });

PcxFile plainEightBit() {
  PcxFile f;
  f.width = 16, f.height = 4, f.vgaPalette = true, f.vga = vgaColours();
  f.pixel = [](int x, int y) { return patternIndex(x, y, 256); };
  return f;
}

TEST(DecodePcxRefuses, MalformedHeadersAndData) {
  struct Bad {
    const char* label;
    ByteBlock bytes;
  };
  // Each call builds a new good file, so one case's change never reaches the next.
  auto patched = [](std::function<void(ByteBlock&)> change) {
    ByteBlock b = plainEightBit().bytes();
    change(b);
    return b;
  };
  const ByteBlock good = plainEightBit().bytes();
  // Without this, the refusals below could come from a base file that never decoded.
  ASSERT_TRUE(decodePcx(good).has_value());
  // This file has no palette, so the bytes cut from its end are pixel data. Its values 0 to 15 are
  // written as single bytes, 64 in all, of which 61 remain.
  ByteBlock cutShort = with([](PcxFile& f) {
                         f.width = 16, f.height = 4;
                         f.pixel = [](int x, int) { return static_cast<std::uint32_t>(x); };
                       }).bytes();
  ASSERT_TRUE(decodePcx(cutShort).has_value());
  cutShort.resize(cutShort.size() - 3);
  // The base file has xMax 15 and yMax 3, so an xMin of 20 or a yMin of 9 turns the corners round,
  // and 15 bytes cannot hold a line of 16 pixels.
  const std::vector<Bad> cases = {
      {"empty", {}},
      {"header cut short", ByteBlock(good.begin(), good.begin() + 127)},
      {"not a pcx", patched([](ByteBlock& b) { b[0] = 0x0B; })},
      {"version 6", patched([](ByteBlock& b) { b[1] = 6; })},
      {"not run-length encoded", patched([](ByteBlock& b) { b[2] = 0; })},
      {"xmax below xmin", patched([](ByteBlock& b) { b[4] = 20; })},
      {"ymax below ymin", patched([](ByteBlock& b) { b[6] = 9; })},
      {"two planes of eight bits", patched([](ByteBlock& b) { b[65] = 2; })},
      {"no planes", patched([](ByteBlock& b) { b[65] = 0; })},
      {"three bits", patched([](ByteBlock& b) { b[3] = 3; })},
      {"two planes of four bits", with([](PcxFile& f) { f.bits = 4, f.planes = 2, f.width = 4; }).bytes()},
      {"line shorter than the width", patched([](ByteBlock& b) { b[66] = 15, b[67] = 0; })},
      {"data cut short", cutShort},
  };
  for (const Bad& bad : cases) EXPECT_FALSE(decodePcx(bad.bytes).has_value()) << bad.label;
}

TEST(DecodePcxRefuses, HugeDimensionsThatTheDataCannotHold) {
  // 65536 by 65536 claimed by a header and a few bytes: refused before a
  // picture of 16 GiB is allocated.
  ByteBlock bytes = plainEightBit().bytes();
  // Both maximums become 65535 while the minimums stay 0, which gives the sides of 65536.
  bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xFF;
  bytes[66] = bytes[67] = 0xFF;
  EXPECT_FALSE(decodePcx(bytes).has_value());
}

TEST(DecodePcxRefuses, APictureAboveThePixelLimitEvenWithTheDataForIt) {
  PcxFile f;
  // Dividing and adding one row always lands above the limit, by one row at most, whatever the
  // limit is.
  f.width = 8192, f.height = static_cast<int>(kMaxPcxPixels / 8192) + 1;
  ByteBlock bytes = f.bytes();  // all zero pixels: long runs
  EXPECT_FALSE(decodePcx(bytes).has_value());
  // The limit counts pixels, not sides: the tallest picture a header can
  // describe still decodes when it is narrow.
  PcxFile tall;
  // The last row is then 65535, the largest value the 16-bit field can hold.
  tall.width = 1, tall.height = 65536;
  EXPECT_TRUE(decodePcx(tall.bytes()).has_value());
}

}  // namespace
}  // namespace quillora
