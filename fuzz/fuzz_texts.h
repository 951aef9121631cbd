#pragma once
// What the text fuzz targets share: turning fuzzer bytes into texts, and the
// checks that end a run with a message naming what broke.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "project/encoding.h"
#include "project/text.h"
#include "project/xml_text.h"
#include "support/xml_parser.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// A text never holds a zero byte, so the fuzzer's zero bytes are dropped.
inline quillora::Text textOf(const std::uint8_t* data, std::size_t size) {
  quillora::Text text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] != 0) text += static_cast<char>(data[i]);
  return text;
}

// The fuzzer's bytes cut at each zero byte: texts of the caller's choosing.
inline std::vector<quillora::Text> partsOf(const std::uint8_t* data, std::size_t size) {
  std::vector<quillora::Text> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) parts.emplace_back();
    else parts.back() += static_cast<char>(data[i]);
  }
  return parts;
}

// Every byte with the high bit set has a second byte after it: the text is made
// of whole characters, as every text typed or decoded is.
inline bool wholeCharacters(const quillora::Text& text) {
  std::size_t i = 0;
  while (i < text.size()) i += (static_cast<unsigned char>(text[i]) & 0x80) ? 2 : 1;
  return i == text.size();
}

// The text as the program holds every text: whole characters of the code page,
// a byte that is none replaced as saving would replace it.
inline quillora::Text validText(const quillora::Text& text) {
  return quillora::textFromUtf8(quillora::textToUtf8(text));
}

// Whether the text, saved as the program saves it, is well-formed XML for expat.
inline bool wellFormed(const quillora::Text& text) {
  const quillora::ByteBlock bytes = quillora::utf8FileBytes(text);
  return quillora::test::parseXml(std::string(bytes.begin(), bytes.end())).wellFormed;
}

// What typed text reads back as: characters XML cannot hold are left out.
inline quillora::Text asSaved(const quillora::Text& typed) {
  quillora::xml::Repairs ignored;
  return quillora::xml::withoutForbidden(typed, 0, ignored);
}

}  // namespace fuzz
