#include "preview/picture_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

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
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace quillora
