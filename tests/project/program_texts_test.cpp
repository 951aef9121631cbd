// The program's own texts follow one rule in two forms: whichever half holds a
// literal, it reaches the user as the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/encoding.h"
#include "project/program_texts.h"

namespace quillora {
namespace {

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15], ' '};
  return out;
}

TEST(ProgramTexts, BothHalvesGiveTheSameBytesForTheSameLiteral) {
  // This file is compiled as the core is.
#define QUILLORA_AS_CORE(literal) literal,
  const std::vector<std::string> core = {QUILLORA_PROGRAM_TEXTS(QUILLORA_AS_CORE)};
#undef QUILLORA_AS_CORE
  const std::vector<std::string> shell = test::programTextsAsTheShellMakesThem();
  ASSERT_EQ(core.size(), shell.size());
  for (std::size_t i = 0; i < core.size(); ++i) {
    EXPECT_EQ(hex(core[i]), hex(shell[i])) << textToUtf8(core[i]);
    EXPECT_EQ(textToUtf8(core[i]), textToUtf8(shell[i]));
  }
  // The halves really were compiled apart: the core's bytes are code page 936
  // ("没有" is C3 BB D3 D0), not the UTF-8 of the source.
  EXPECT_EQ(hex(core[0].substr(0, 4)), "c3 bb d3 d0 ");
  EXPECT_EQ(textToUtf8(core[0]), "\xE6\xB2\xA1\xE6\x9C\x89\xE5\x8F\xAF\xE5\xB0\x81\xE5\x8C\x85\xE7\x9A\x84\xE5\xB7\xA5"
                                 "\xE7\xA8\x8B\xEF\xBC\x81");
}

}  // namespace
}  // namespace quillora
