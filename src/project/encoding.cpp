/*
 * Converts between UTF-8 and texts held in GB18030, using iconv. Pure ASCII skips the conversion,
 * being the same in both; other UTF-8 input is first cleared of malformed sequences by rewriteUtf8
 * and then passed to convert. The same scanner serves file names, whose stray bytes are escaped as
 * private-use characters and later turned back.
 */
#include "project/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace quillora {

namespace {

bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}


// Copies well-formed UTF-8 and hands every maximal malformed subpart (as the
// Unicode standard delimits them) to onMalformed; true when there was none.
template <typename OnMalformed>
bool rewriteUtf8(std::string_view in, std::string& out, OnMalformed onMalformed) {
  out.reserve(out.size() + in.size());
  bool valid = true;
  const std::size_t n = in.size();
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    int length = 0;
    // The range applies to the second byte only and is widened again after it. E0 and F0 raise the
    // lower limit to refuse overlong forms, ED lowers the upper one to refuse surrogates, and F4
    // does so to stay within U+10FFFF. Leads such as C0 or F5 match no case and leave length at 0.
    unsigned char low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    // j stops on the first byte that doesn't fit, and that byte is then examined as a new lead.
    // For E4 BD 41 the malformed part is E4 BD and the "A" is copied normally. j is at least i +
    // 1, so the scan moves forward each time.
    std::size_t j = i + 1;
    bool complete = length > 0;
    for (int k = 1; complete && k < length; ++k, ++j) {
      unsigned char next = j < n ? static_cast<unsigned char>(in[j]) : 0;
      if (j >= n || next < low || next > high) complete = false;
      else low = 0x80, high = 0xBF;
      if (!complete) break;
    }
    if (!complete) {
      onMalformed(out, in.substr(i, j - i));
      valid = false;
    } else {
      out.append(in.substr(i, j - i));
    }
    i = j;
  }
  return valid;
}

std::string sanitiseUtf8(std::string_view in, bool* wasValid = nullptr) {
  std::string out;
  bool valid = rewriteUtf8(in, out, [](std::string& o, std::string_view) { appendUtf8(o, 0xFFFD); });
  if (wasValid) *wasValid = valid;
  return out;
}

// A byte that is not part of any UTF-8 character stands for itself as one of
// 256 private-use characters, which GB18030 holds.
constexpr char32_t kByteEscapeBase = 0xF700;

// Byte E9 becomes U+F7E9.
void appendEscapedBytes(std::string& out, std::string_view bytes) {
  for (char c : bytes) appendUtf8(out, kByteEscapeBase + static_cast<unsigned char>(c));
}

// Converts with iconv; a sequence the source encoding cannot read is either
// copied through unchanged or replaced by "?".
std::string convert(iconv_t cd, std::string_view in, bool keepUnreadable, bool fromUtf8 = false) {
  std::string out;
  // Just a first guess at the size; the E2BIG branch doubles it as needed.
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  std::size_t used = 0;
  // The descriptor is reused by later calls on the thread, so any state left from an earlier
  // conversion is reset first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (srcLeft > 0) {
    // Recomputed on each pass because a resize may move the buffer.
    char* dst = out.data() + used;
    std::size_t dstLeft = out.size() - used;
    std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<std::size_t>(-1)) break;
    // iconv has already advanced src and srcLeft past what it converted, so the loop carries on
    // from there.
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL: step over one byte.
    if (out.size() - used < 4) out.resize(out.size() * 2);
    // Sanitised UTF-8 that GB18030 cannot hold is a whole character: one "?".
    std::size_t skip = 1;
    if (fromUtf8 && !keepUnreadable) {
      const unsigned char lead = static_cast<unsigned char>(*src);
      // The lead byte gives the character's length: E4 skips three bytes, so one character yields
      // one "?" and not three. The limit of srcLeft keeps the step inside the input.
      skip = std::min<std::size_t>(srcLeft, lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4);
    }
    out[used++] = keepUnreadable ? *src : '?';
    src += skip;
    srcLeft -= skip;
  }
  out.resize(used);
  return out;
}

// A conversion descriptor keeps state between calls: each thread has its own,
// or two unpacks (or an unpack's workers) converting at once would share one.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

iconv_t utf8ToSystem() {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter.cd;
}

iconv_t systemToUtf8() {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter.cd;
}

// The view points into the block, which must outlive it. Without a zero byte it covers the whole
// block.
std::string_view upToZero(const ByteBlock& bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), 0);
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), static_cast<std::size_t>(end - bytes.begin()));
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  if (isAscii(bytes)) return true;
  bool valid = false;
  sanitiseUtf8(bytes, &valid);
  return valid;
}

// Sanitising comes first because convert trusts lead bytes to find the length of a character that
// it must replace.
Text textFromUtf8(std::string_view utf8) {
  if (isAscii(utf8)) return Text(utf8);
  return convert(utf8ToSystem(), sanitiseUtf8(utf8), false, true);
}

std::string textToUtf8(const Text& text) {
  if (isAscii(text)) return text;
  return convert(systemToUtf8(), text, false);
}

Text decodeUtf8Bytes(const ByteBlock& bytes) { return textFromUtf8(upToZero(bytes)); }

ByteBlock encodeTextUtf8(const Text& text) {
  std::string utf8 = textToUtf8(text);
  ByteBlock block(utf8.begin(), utf8.end());
  block.push_back(0);
  return block;
}

// An empty text still gives the three bytes of the mark.
ByteBlock utf8FileBytes(const Text& text) {
  std::string utf8 = textToUtf8(text);
  ByteBlock block(utf8.size() + 3);
  block[0] = 0xEF;
  block[1] = 0xBB;
  block[2] = 0xBF;
  std::copy(utf8.begin(), utf8.end(), block.begin() + 3);
  return block;
}

// No conversion takes place: the bytes up to the first zero are taken as they are.
Text bytesAsText(const ByteBlock& bytes) { return Text(upToZero(bytes)); }

// By default well-formed characters are kept and only malformed bytes are escaped. With
// everyNonAsciiByte, the valid pair C3 A9 becomes U+F7C3 and U+F7A9.
std::string escapeNonUtf8Bytes(std::string_view name, bool everyNonAsciiByte) {
  std::string out;
  if (everyNonAsciiByte) {
    for (char c : name) {
      if (static_cast<unsigned char>(c) < 0x80) out += c;
      else appendEscapedBytes(out, std::string_view(&c, 1));
    }
    return out;
  }
  rewriteUtf8(name, out, appendEscapedBytes);
  return out;
}

std::string unescapeNonUtf8Bytes(std::string_view utf8) {
  // Only bytes above 0x7F are ever escaped: U+F780 to U+F7FF, which are
  // EF 9E 80 to EF 9F BF.
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    if (i + 2 < utf8.size() && b(0) == 0xEF && b(1) >= 0x9E && b(1) <= 0x9F && b(2) >= 0x80 && b(2) <= 0xBF) {
      // Rebuilds the byte from its low eight bits: EF 9F A9 gives C0 | 29 = E9. The loop's own
      // step covers the third byte of the sequence.
      out += static_cast<char>(((b(1) & 0x03) << 6) | (b(2) & 0x3F));
      i += 2;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

namespace detail {
// Bytes that can't be converted are copied through one at a time instead of becoming "?".
std::string convertKeepingUnreadable(std::string_view text, bool toUtf8) {
  return convert(toUtf8 ? systemToUtf8() : utf8ToSystem(), text, true);
}
}  // namespace detail

// Picks one to four bytes by the size of c. The range isn't checked, so callers must pass a real
// code point.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace quillora
