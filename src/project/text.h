#pragma once
// Texts are byte strings in the system code page (GB18030): a byte with the high
// bit set starts a two-byte unit, positions are 1-based, lengths count bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace quillora {

using Text = std::string;
using ByteBlock = std::vector<std::uint8_t>;

int textLength(const Text& text);
int textFind(const Text& text, const Text& pattern, int start = 1);
int textFindLast(const Text& text, const Text& pattern);
Text textLeft(const Text& text, int n);
Text textRight(const Text& text, int n);
Text textMid(const Text& text, int start, int n);
Text textLower(const Text& text);
Text textTrim(const Text& text);
Text textBlank(int n);
int textCompare(const Text& a, const Text& b);

ByteBlock blockLeft(const ByteBlock& block, int n);
int blockFind(const ByteBlock& block, const ByteBlock& pattern);
int blockCompare(const std::uint8_t* a, const std::uint8_t* b, int n);
ByteBlock zeroBlock(int n);
ByteBlock blockOf(const Text& text);

}  // namespace quillora
