/*
 * Checks how pictures are recognised from their leading bytes, by two separate functions with
 * separate enums. sniffPictureFormat tells the wallpaper formats apart, and its table pairs each
 * good signature with near misses. readPictureHeader also finds the size and the nine-patch mark,
 * and is fed hand-built file starts whose sizes are known. The two do not agree on purpose: WebP
 * is known only to the second, icons only to the first. A last table maps file name extensions to
 * the formats of the second.
 */
#include "preview/picture_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace quillora {
namespace {

struct SniffCase {
  const char* label;
  ByteBlock bytes;
  PictureFormat expected;
};

class SniffPictureFormat : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffPictureFormat, RecognisesLeadingBytes) {
  EXPECT_EQ(sniffPictureFormat(GetParam().bytes), GetParam().expected) << GetParam().label;
}

using F = PictureFormat;

// Multi-byte fields count as a whole: an icon's type is low byte first, so 1, 1 is 257 and no
// icon. For PCX, one bit per pixel is accepted with version 3 but not with 2 or 5, while 8 bits
// pass with versions 0 and 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SniffPictureFormat,
    ::testing::Values(
        SniffCase{"jpeg", {0xFF, 0xD8}, F::Jpeg},
        SniffCase{"jpeg with more", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, F::Jpeg},
        SniffCase{"png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, F::Png},
        SniffCase{"gif87a", {'G', 'I', 'F', '8', '7', 'a', 1}, F::Gif},
        SniffCase{"gif89a", {'G', 'I', 'F', '8', '9', 'a'}, F::Gif},
        SniffCase{"bmp", {'B', 'M'}, F::Bmp},
        SniffCase{"icon", {0, 0, 1, 0}, F::Icon},
        SniffCase{"cursor", {0, 0, 2, 0, 1, 0}, F::Cursor},
        SniffCase{"pcx version 0", {0x0A, 0x00, 0x01, 0x08}, F::Pcx},
        SniffCase{"pcx version 5", {0x0A, 0x05, 0x01, 0x08, 0}, F::Pcx},
        SniffCase{"pcx version 3 one bit", {0x0A, 0x03, 0x01, 0x01}, F::Pcx},
        // Near misses: one byte short or one byte off.
        SniffCase{"empty", {}, F::None},
        SniffCase{"jpeg half", {0xFF}, F::None},
        SniffCase{"jpeg swapped", {0xD8, 0xFF}, F::None},
        SniffCase{"png short", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, F::None},
        SniffCase{"png lower case", {0x89, 'p', 'n', 'g', 0x0D, 0x0A, 0x1A, 0x0A}, F::None},
        SniffCase{"png without dos line end", {0x89, 'P', 'N', 'G', 0x0A, 0x1A, 0x0A, 0x00}, F::None},
        SniffCase{"gif88a", {'G', 'I', 'F', '8', '8', 'a'}, F::None},
        SniffCase{"gif short", {'G', 'I', 'F', '8', '9'}, F::None},
        SniffCase{"bm lower case", {'b', 'm'}, F::None},
        SniffCase{"b alone", {'B'}, F::None},
        SniffCase{"icon short", {0, 0, 1}, F::None},
        SniffCase{"icon type 3", {0, 0, 3, 0}, F::None},
        SniffCase{"icon high byte", {0, 0, 1, 1}, F::None},
        SniffCase{"pcx version 6", {0x0A, 0x06, 0x01, 0x08}, F::None},
        SniffCase{"pcx not encoded", {0x0A, 0x05, 0x00, 0x08}, F::None},
        SniffCase{"pcx four bits", {0x0A, 0x05, 0x01, 0x04}, F::None},
        SniffCase{"pcx version 5 one bit", {0x0A, 0x05, 0x01, 0x01}, F::None},
        SniffCase{"pcx version 2 one bit", {0x0A, 0x02, 0x01, 0x01}, F::None},
        SniffCase{"pcx short", {0x0A, 0x05, 0x01}, F::None},
        SniffCase{"text", {'h', 'e', 'l', 'l', 'o'}, F::None}),
    [](const ::testing::TestParamInfo<SniffCase>& info) {
      std::string name = info.param.label;
      // GoogleTest allows only letters, digits and underscores in a name, so "png short" becomes
      // png_short. Labels must still differ after this change.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// Formats and sizes read from the first bytes of picture files.

ByteBlock bytes(std::initializer_list<int> values) {
  // Taking int lets callers write shifted sizes and characters in one braced list, which a list of
  // bytes would reject as narrowing. Each value keeps its low 8 bits.
  ByteBlock b;
  for (int v : values) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// Takes the left side by value, so the pieces of a file can be chained without changing the named
// ones.
ByteBlock operator+(ByteBlock a, const ByteBlock& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The start of a PNG: signature, a header chunk with width and height high byte first, and an
// empty data chunk. The checksum bytes are made up, so the header has to be read without verifying
// them.
ByteBlock pngStart(int w, int h, bool nineChunk) {
  ByteBlock b = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', w >> 24, (w >> 16) & 255,
                       (w >> 8) & 255, w & 255, h >> 24, (h >> 16) & 255, (h >> 8) & 255, h & 255, 8, 6, 0, 0, 0,
                       1, 2, 3, 4});
  // The nine-patch chunk goes before the image data: two bytes of content, 9 and 9, with length,
  // name and checksum around them.
  if (nineChunk) b = b + bytes({0, 0, 0, 2, 'n', 'p', 'T', 'c', 9, 9, 0, 0, 0, 0});
  return b + bytes({0, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0});
}

TEST(PictureHeader, FormatAndSizeOfEachKind) {
  // A JPEG with an APP0 and a long APP1 segment before its baseline frame header.
  ByteBlock app1(2000, 0x41);
  // A segment length counts its own two bytes, so 2000 bytes of content are announced as 2002. The
  // frame header begins with an extra FF, which is allowed fill, and gives the height first:
  // 0x0780 is 1920 and 0x0438 is 1080.
  const ByteBlock jpeg = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}) +
                         bytes({0xFF, 0xE1, (2002 >> 8), 2002 & 255}) + app1 +
                         bytes({0xFF, 0xFF, 0xC2, 0, 17, 8, 0x07, 0x80, 0x04, 0x38, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
  // The scan marker DA comes with no frame header before it, so the format is known but no size
  // can be.
  const ByteBlock jpegWithoutFrame = bytes({0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 2, 3, 4, 5, 6});
  // GIF sizes are low byte first: 2C 01 is 300 and C8 00 is 200.
  const ByteBlock gif = bytes({'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0xC8, 0x00, 0x80, 0, 0});
  const ByteBlock bmpTopDown = bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0x20, 0, 0, 0,
                                      0xF0, 0xFF, 0xFF, 0xFF});  // height -16: rows stored top-down
  const ByteBlock riff = bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'});
  // The size follows the three bytes 9D 01 2A, low byte first: 40 01 is 320 and F0 00 is 240.
  const ByteBlock vp8 = riff + bytes({'V', 'P', '8', ' ', 0, 0, 0, 0, 0, 0, 0, 0x9D, 0x01, 0x2A, 0x40, 0x01, 0xF0, 0x00});
  // VP8L: width-1 = 99, height-1 = 49 in 14 bits each after the 0x2F signature.
  const std::uint32_t packed = 99 | (49u << 14);
  const ByteBlock vp8l = riff + bytes({'V', 'P', '8', 'L', 0, 0, 0, 0, 0x2F, int(packed & 255), int((packed >> 8) & 255),
                                       int((packed >> 16) & 255), int(packed >> 24)});
  // The extended form stores each side less one in three bytes, low byte first: FF 01 00 is 511,
  // so 512 wide, and 7F is 127, so 128 high.
  const ByteBlock vp8x = riff + bytes({'V', 'P', '8', 'X', 10, 0, 0, 0, 0x10, 0, 0, 0, 0xFF, 0x01, 0, 0x7F, 0, 0});
  const ByteBlock png = pngStart(48, 96, false);
  struct Case {
    const char* label;
    ByteBlock start;
    PictureFileFormat format;
    int w, h;
    bool compiled = false;
  };
  // The cut PNG ends after 20 bytes, with its width there but not its height, and must report
  // neither. The format is still named, as the signature is whole.
  const std::vector<Case> cases = {
      {"png", pngStart(48, 96, false), PictureFileFormat::Png, 48, 96},
      {"compiled nine-patch png", pngStart(30, 20, true), PictureFileFormat::Png, 30, 20, true},
      {"png cut in its header", ByteBlock(png.begin(), png.begin() + 20), PictureFileFormat::Png, 0, 0},
      {"progressive jpeg after metadata", jpeg, PictureFileFormat::Jpeg, 1080, 1920},
      {"jpeg whose scan comes first", jpegWithoutFrame, PictureFileFormat::Jpeg, 0, 0},
      {"gif", gif, PictureFileFormat::Gif, 300, 200},
      {"top-down bmp", bmpTopDown, PictureFileFormat::Bmp, 32, 16},
      {"lossy webp", vp8, PictureFileFormat::Webp, 320, 240},
      {"lossless webp", vp8l, PictureFileFormat::Webp, 100, 50},
      {"extended webp", vp8x, PictureFileFormat::Webp, 512, 128},
      {"text", bytes({'h', 'e', 'l', 'l', 'o'}), PictureFileFormat::Unknown, 0, 0},
      {"nothing", {}, PictureFileFormat::Unknown, 0, 0},
      // A wallpaper's format that no component picture is kept in.
      {"icon", bytes({0, 0, 1, 0, 1, 0, 16, 16}), PictureFileFormat::Unknown, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const PictureHeader header = readPictureHeader(c.start);
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.width, c.w);
    EXPECT_EQ(header.height, c.h);
    EXPECT_EQ(header.compiledNinePatch, c.compiled);
    // What the header names, the decoder and the shown name know too; WebP is
    // never taken for a wallpaper.
    EXPECT_EQ(decoderFormatName(header.format) == nullptr, c.format == PictureFileFormat::Unknown);
    EXPECT_EQ(pictureFormatName(header.format).empty(), c.format == PictureFileFormat::Unknown);
    if (c.format == PictureFileFormat::Webp) {
      EXPECT_EQ(sniffPictureFormat(c.start), PictureFormat::None);
    }
  }
}

// Letter case does not matter, but the dot must be there and nothing may follow the name. Icons
// and PCX are unknown here although sniffPictureFormat accepts their contents.
TEST(PictureHeader, AFileNameExtensionNamesTheFormatItIsKeptIn) {
  const std::pair<const char*, PictureFileFormat> cases[] = {
      {".png", PictureFileFormat::Png},   {".PNG", PictureFileFormat::Png},   {".jpg", PictureFileFormat::Jpeg},
      {".JPeg", PictureFileFormat::Jpeg}, {".gif", PictureFileFormat::Gif},   {".webp", PictureFileFormat::Webp},
      {".bmp", PictureFileFormat::Bmp},   {".ico", PictureFileFormat::Unknown}, {".pcx", PictureFileFormat::Unknown},
      {"png", PictureFileFormat::Unknown}, {".png ", PictureFileFormat::Unknown}, {"", PictureFileFormat::Unknown},
  };
  for (const auto& [extension, format] : cases) EXPECT_EQ(pictureFileFormatOfExtension(extension), format) << extension;
}

}  // namespace
}  // namespace quillora
