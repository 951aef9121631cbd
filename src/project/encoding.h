#pragma once
// Conversions between UTF-8 bytes and system-code-page texts. They never fail:
// malformed UTF-8 becomes U+FFFD, and GB18030 holds every other character.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "project/text.h"

namespace quillora {

Text decodeUtf8Bytes(const ByteBlock& bytes);
ByteBlock encodeTextUtf8(const Text& text);  // UTF-8 followed by one zero byte
ByteBlock utf8FileBytes(const Text& text);   // byte-order mark, UTF-8, no terminator
Text bytesAsText(const ByteBlock& bytes);

// The same conversions on plain strings, for the window toolkit and the file system.
std::string textToUtf8(const Text& text);
Text textFromUtf8(std::string_view utf8);
bool isValidUtf8(std::string_view bytes);
// One code point, as its UTF-8 bytes.
void appendUtf8(std::string& out, char32_t c);

// File names that are not UTF-8 still become texts and back without loss:
// each stray byte (always above 0x7F) is carried as the private-use character
// U+F700 + byte (everyNonAsciiByte escapes every byte above 0x7F, for names holding
// characters the code page lacks).
std::string escapeNonUtf8Bytes(std::string_view name, bool everyNonAsciiByte = false);
std::string unescapeNonUtf8Bytes(std::string_view utf8);

namespace detail {
// A literal's UTF-8 bytes as a template argument, so that each literal has a
// conversion of its own.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N];
  consteval Utf8Literal(const char (&utf8)[N]) { std::copy_n(utf8, N, bytes); }
};
}  // namespace detail

// The program's own texts are written in UTF-8 source, as every file is
// compiled, and become texts of the system code page through this literal:
// "保存"_text. Each literal converts once, on first use.
inline namespace literals {
template <detail::Utf8Literal utf8>
const Text& operator""_text() {
  // Never destroyed: a thread still running at exit may be reading it.
  static const Text& text = *new Text(textFromUtf8(std::string_view(utf8.bytes, sizeof utf8.bytes - 1)));
  return text;
}
}  // namespace literals

}  // namespace quillora
