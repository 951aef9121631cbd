// The program's own texts are UTF-8 in every source file and become texts of
// the system code page through "..."_text, wherever they are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "preview/nine_patch.h"
#include "project/encoding.h"

namespace quillora {
namespace {

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

TEST(ProgramTexts, ALiteralBecomesItsGb18030Bytes) {
  struct Case {
    const Text& text;
    const char* gb18030;
  };
  // Two-byte characters of code page 936, those where GB18030 differs from it
  // (the euro sign), four-byte characters beyond the basic plane and outside
  // code page 936, and ASCII, which stays as it is.
  const Case cases[] = {
      {"没有可封包的工程！"_text, "c3bbd3d0bfc9b7e2b0fcb5c4b9a4b3cca3a1"},
      {"Mtz封包"_text, "4d747ab7e2b0fc"},
      {"分 辨 率："_text, "b7d620b1e620c2caa3ba"},
      {"€·—“”…"_text, "a2e3a1a4a1aaa1b0a1b1a1ad"},
      {"𠀀鿿㐀"_text, "95328236823598328139ee39"},
      {"😀"_text, "9439fc36"},
      {"description.xml"_text, "6465736372697074696f6e2e786d6c"},
      {""_text, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(c.text), c.gb18030) << textToUtf8(c.text);
  }
}

TEST(ProgramTexts, TheCoreLibrarysTextsAreItsGb18030Bytes) {
  // Built apart from the tests, the library must read its sources the same way.
  const std::uint32_t transparent[4] = {};
  EXPECT_EQ(hex(analyseNinePatch(2, 2, transparent, 2).problem),
            "cdbcc6acb2bbd7e32033a1c13320cff1cbd8a3acb7c5b2bbcfc2b1dfbff2");  // 图片不足 3×3 像素，放不下边框
}

TEST(ProgramTexts, ALiteralIsConvertedOnceWhereverItIsUsed) {
  auto shown = [] { return &"封包完成"_text; };
  EXPECT_EQ(shown(), &"封包完成"_text);
  EXPECT_NE(shown(), &"封包失败："_text);
}

// The lines of the source on which a narrow string or character literal holds
// a character beyond ASCII without passing through "..."_text. Wide and UTF-8
// literals are left alone, and so are bytes written as escapes: the source
// fixes their bytes.
std::vector<int> rawNonAsciiLiteralLines(std::string_view source) {
  auto isHigh = [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; };
  auto isWord = [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || isHigh(c);
  };
  std::vector<int> lines;
  int line = 1;
  // Where a narrow string beyond ASCII began, while the strings after it may
  // still join it and give the whole its suffix.
  int pending = 0;
  auto close = [&] {
    if (pending != 0) lines.push_back(pending);
    pending = 0;
  };
  const std::size_t n = source.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = source[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      line += c == '\n';
      ++i;
      continue;
    }
    if (source.substr(i, 2) == "//") {
      i = std::min(n, source.find('\n', i));
      continue;
    }
    if (source.substr(i, 2) == "/*") {
      const std::size_t end = std::min(n, source.find("*/", i + 2));
      line += static_cast<int>(std::count(source.begin() + i, source.begin() + end, '\n'));
      i = std::min(n, end + 2);
      continue;
    }
    std::string_view word;
    if (isWord(c)) {
      const std::size_t start = i;
      // A number's digit separators (1'000) are part of it.
      while (i < n && (isWord(source[i]) || (source[i] == '\'' && c >= '0' && c <= '9'))) ++i;
      word = source.substr(start, i - start);
    }
    if (i >= n || (source[i] != '"' && source[i] != '\'')) {
      close();
      if (word.empty()) ++i;
      continue;
    }
    const char quote = source[i];
    const bool raw = quote == '"' && (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR");
    const std::string_view encoding = raw ? word.substr(0, word.size() - 1) : word;
    const bool narrow = encoding != "u8" && encoding != "u" && encoding != "U" && encoding != "L";
    const int start = line;
    bool nonAscii = false;
    std::size_t j = i + 1;
    if (raw) {
      const std::size_t open = std::min(n, source.find('(', j));
      const std::string end = ")" + std::string(source.substr(j, open - j)) + "\"";
      const std::size_t last = std::min(n, source.find(end, open));
      for (j = open; j < last; ++j) {
        nonAscii |= isHigh(source[j]);
        line += source[j] == '\n';
      }
      j = std::min(n, last + end.size());
    } else {
      for (; j < n && source[j] != quote && source[j] != '\n'; ++j) {
        nonAscii |= isHigh(source[j]);
        if (source[j] == '\\' && j + 1 < n) {
          ++j;
          nonAscii |= source[j] == 'u' || source[j] == 'U';  // a character named by its number
        }
      }
      j = std::min(n, j + 1);
    }
    i = j;
    while (i < n && isWord(source[i])) ++i;
    const std::string_view suffix = source.substr(j, i - j);
    if (quote == '\'' || !narrow) {
      close();
      if (quote == '\'' && narrow && nonAscii) lines.push_back(start);
      continue;
    }
    if (nonAscii && pending == 0) pending = start;
    if (!suffix.empty()) {
      if (suffix == "_text") pending = 0;
      close();
    }
  }
  close();
  return lines;
}

TEST(ProgramTexts, TheScanFindsEveryRawNonAsciiNarrowLiteral) {
  struct Case {
    const char* source;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {"Text a = \"保存\";", {1}},
      {"Text a = \"保存\"_text;", {}},
      {"Text a = \"封\"\n         \"包\"_text;", {}},
      {"Text a = \"a\"\n  \"包\";", {2}},
      {"Text a = \"\\u4FDD\";", {1}},
      {"Text a = \"\\xB1\\xA3\";", {}},
      {"Text a = R\"x(保\n)x\";\nText b = \"存\";", {1, 3}},
      {"Text a = R\"(保)\"_text;", {}},
      {"char8_t a[] = u8\"保\"; wchar_t b = L'保'; auto c = U\"保\";", {}},
      {"int a = 1'000; char b = '保';", {1}},
      {"// \"保\"\n/* \"存\"\n */ Text 保存 = \"a\\\"保\";", {3}},
      {"f('\"', \"保\"_text, \"存\");", {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(rawNonAsciiLiteralLines(c.source), c.lines) << c.source;
}

TEST(ProgramTexts, TheCoreHoldsNoRawNonAsciiNarrowLiteral) {
  std::ifstream list(QUILLORA_CORE_FILES);
  ASSERT_TRUE(list) << QUILLORA_CORE_FILES;
  std::vector<std::string> files;
  for (std::string file; std::getline(list, file);)
    if (!file.empty()) files.push_back(file);
  ASSERT_TRUE(std::find_if(files.begin(), files.end(), [](const std::string& file) {
                return file.ends_with("/src/project/encoding.h");
              }) != files.end());
  std::string found;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::stringstream source;
    source << in.rdbuf();
    for (int line : rawNonAsciiLiteralLines(source.str())) found += file + ":" + std::to_string(line) + "\n";
  }
  EXPECT_EQ(found, "") << "write these as \"...\"_text (project/encoding.h)";
}

}  // namespace
}  // namespace quillora
