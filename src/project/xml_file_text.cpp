/*
 * Turns the bytes of an XML file into a Text and records at most one fault for what was lost on
 * the way. Reading first checks that the file opens and is within the limit, then loads it and
 * hands the bytes to the decoder, which picks the encoding from the mark, the validity of the
 * bytes and the fallback. The wording functions at the end turn the fault into the status line and
 * the question before a save.
 */
#include "project/xml_file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "project/encoding.h"
#include "project/file_system.h"
#include "project/files.h"

namespace quillora {
namespace {

bool startsWith(const ByteBlock& bytes, std::initializer_list<std::uint8_t> lead) {
  return bytes.size() >= lead.size() && std::equal(lead.begin(), lead.end(), bytes.begin());
}

// UTF-16 or UTF-32 after its mark, as UTF-8 up to the first U+0000.
XmlFileText decodeWide(const ByteBlock& bytes, std::size_t start, int unit, bool bigEndian) {
  XmlFileText result;
  std::string utf8;
  auto unitAt = [&](std::size_t i) {
    char32_t v = 0;
    for (int k = 0; k < unit; ++k) {
      // Bytes are joined from the most significant down: little-endian 2D 4E is read from its
      // second byte and gives 4E2D.
      const char32_t b = bytes[i + static_cast<std::size_t>(bigEndian ? k : unit - 1 - k)];
      v = (v << 8) | b;
    }
    return v;
  };
  std::size_t i = start;
  const std::size_t u = static_cast<std::size_t>(unit);
  while (i + u <= bytes.size()) {
    char32_t c = unitAt(i);
    i += u;
    if (c == 0) {
      // This replaces a BadBytes noted earlier, since losing the rest of the file weighs more than
      // a replaced character.
      result.fault = ReadFault::ZeroByte;
      break;
    }
    // The room for a second unit is tested before unitAt reads it. D83D DE00 gives 10000 + (3D <<
    // 10) + 200 = 1F600, all in hex.
    if (unit == 2 && c >= 0xD800 && c <= 0xDBFF && i + 2 <= bytes.size() && unitAt(i) >= 0xDC00 &&
        unitAt(i) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(i) - 0xDC00);
      i += 2;
    }
    // Half a surrogate pair, or a value beyond Unicode, becomes U+FFFD and decoding goes on.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      c = 0xFFFD;
      result.fault = ReadFault::BadBytes;
    }
    appendUtf8(utf8, c);
  }
  if (result.fault == ReadFault::None && i != bytes.size()) result.fault = ReadFault::BadBytes;  // a cut unit
  result.text = textFromUtf8(utf8);
  return result;
}

// Whether the bytes are whole GB18030 characters.
bool isSystemText(std::string_view bytes) {
  // The descriptor is opened once and kept for later calls; the call with null pointers puts it
  // back in its initial state, so that a failed run leaves nothing behind.
  static iconv_t cd = iconv_open("UTF-8", "GB18030");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(bytes.data());
  std::size_t left = bytes.size();
  char buffer[4096];
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    if (iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1)) break;
    // E2BIG only means the buffer is full: the output is not needed, so the next round writes over
    // it. Other errors mean an invalid character or one cut off at the end.
    if (errno != E2BIG) return false;
  }
  return true;
}

// Wide text without a mark: a zero byte beside the first ASCII character.
bool looksWide(const ByteBlock& bytes) {
  // One zero in the first two bytes fits 3C 00 or 00 3C; two zeros with at least four bytes fit 00
  // 00 00 3C.
  return bytes.size() >= 2 && ((bytes[0] == 0) != (bytes[1] == 0) || (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0));
}

}  // namespace

XmlFileText decodeXmlFileBytes(const ByteBlock& bytes, Fallback fallback) {
  // The four-byte mark must be tried before FF FE, which is its beginning; otherwise such a file
  // would be read as UTF-16 that stops at once on a zero.
  if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return decodeWide(bytes, 4, 4, false);
  if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return decodeWide(bytes, 4, 4, true);
  if (startsWith(bytes, {0xFF, 0xFE})) return decodeWide(bytes, 2, 2, false);
  if (startsWith(bytes, {0xFE, 0xFF})) return decodeWide(bytes, 2, 2, true);

  const bool marked = startsWith(bytes, {0xEF, 0xBB, 0xBF});
  const std::size_t start = marked ? 3 : 0;
  // The body ends before the first zero byte, and what precedes it is still decoded: 3C 00 3F 00
  // without a mark yields "<" and the fault WideText.
  const auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), 0);
  const std::string_view body(reinterpret_cast<const char*>(bytes.data()) + start,
                              static_cast<std::size_t>(zero - bytes.begin()) - start);
  XmlFileText result;
  if (zero != bytes.end()) result.fault = !marked && looksWide(bytes) ? ReadFault::WideText : ReadFault::ZeroByte;
  const bool utf8 = isValidUtf8(body);
  if (marked || utf8 || fallback == Fallback::Utf8) {
    // A zero byte found above keeps its place as the fault, here and in the last branch.
    if (!utf8 && result.fault == ReadFault::None) result.fault = ReadFault::BadBytes;
    result.text = textFromUtf8(body);
  } else if (isSystemText(body)) {
    // These bytes are already in the encoding of a Text and are taken over unconverted.
    result.text = Text(body);
  } else {
    if (result.fault == ReadFault::None) result.fault = ReadFault::BadBytes;
    // Replaced now as a save would replace them: the text is then read as it will be written.
    result.text = textFromUtf8(textToUtf8(Text(body)));
  }
  return result;
}

XmlFileText readXmlFile(const FsPath& file, Fallback fallback) {
  if (!entryExists(file)) return {};
  // A folder, a pipe or a dangling link stands where the file should be.
  if (!isFile(file) && entryKind(file) != EntryKind::Link) return {Text(), ReadFault::Unreadable};
  // Opening follows a link, so a dangling one fails here. O_NONBLOCK keeps the call from waiting
  // for a writer should the link lead to a pipe.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {Text(), ReadFault::Unreadable};
  // Zeroed, so that after a failed fstat the size tests below see 0.
  struct stat info {};
  const bool tooLarge = ::fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > kXmlReadLimit;
  ::close(fd);
  // Decided from the size alone, before the content is loaded; a file of exactly the limit is
  // still read.
  if (tooLarge) return {Text(), ReadFault::TooLarge};
  const ByteBlock bytes = readWholeFile(file);
  // Empty although it was not: it grew past the limit since, or could not be read.
  if (bytes.empty() && info.st_size > 0) return {Text(), ReadFault::TooLarge};
  return decodeXmlFileBytes(bytes, fallback);
}

Text readFaultReason(ReadFault fault) {
  switch (fault) {
    case ReadFault::None: return Text();
    case ReadFault::Unreadable: return "文件无法读取"_text;
    case ReadFault::ZeroByte: return "文件中有零字节"_text;
    case ReadFault::WideText: return "文件是没有字节顺序标记的 UTF-16 或 UTF-32 文本"_text;
    case ReadFault::BadBytes: return "文件中有无法解码的字节"_text;
    // The shift turns bytes into whole megabytes: 8388608 would be shown as 8.
    case ReadFault::TooLarge: return "文件超过 "_text + std::to_string(kXmlReadLimit >> 20) + " MB 的读取上限"_text;
  }
  return Text();
}

// Each phrase becomes the subject of the sentence in readFaultQuestion, so it has to stay a noun
// phrase without closing punctuation.
Text readFaultLoss(ReadFault fault) {
  switch (fault) {
    case ReadFault::None: return Text();
    case ReadFault::Unreadable: return "文件原有的全部内容"_text;
    case ReadFault::ZeroByte: return "零字节之后的全部内容"_text;
    case ReadFault::WideText: return "未读出的全部内容"_text;
    case ReadFault::BadBytes: return "无法解码的字节（将被替换）"_text;
    case ReadFault::TooLarge: return "文件原有的全部内容"_text;
  }
  return Text();
}

// Meant for a real fault: with None the reason is empty and the line ends at its colon.
Text readFaultStatus(const Text& shownPath, ReadFault fault) {
  return "未能完整读取"_text + shownPath + "："_text + readFaultReason(fault);
}

Text readFaultQuestion(const Text& shownPath, ReadFault fault) {
  return "载入时未能完整读取"_text + shownPath + "（"_text + readFaultReason(fault) + "）。保存将覆盖该文件，"_text +
         readFaultLoss(fault) + "会丢失。是否仍要保存？"_text;
}

}  // namespace quillora
