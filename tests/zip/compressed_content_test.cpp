// Files whose data is compressed already are told by their first bytes or,
// failing those, by their name.
#include <gtest/gtest.h>

#include <string>

#include "zip/compressed_content.h"

namespace quillora::test {
namespace {

// The whole literal, zero bytes and all.
template <std::size_t N>
std::string bytes(const char (&s)[N]) {
  // N counts the closing zero the compiler adds. Building from a plain pointer would stop at the
  // first zero byte and leave the MP4 sample empty.
  return std::string(s, N - 1);
}

// The default name has no extension, so the answer then rests on the bytes alone.
bool compressed(const std::string& head, const std::string& name = "x") {
  return zip::holdsCompressedData(reinterpret_cast<const std::uint8_t*>(head.data()), head.size(), name);
}

TEST(CompressedContent, TellsCompressedFormatsByTheirFirstBytes) {
  // The MP4 literal is split after \x18 because the f of ftyp is a hex digit and would be read
  // into the escape.
  const std::pair<const char*, std::string> yes[] = {
      {"PNG", "\x89PNG\r\n\x1a\n"},
      {"JPEG", "\xff\xd8\xff\xe0"},
      {"GIF", "GIF89a"},
      {"WebP", bytes("RIFF\x10\x20\x30\x00WEBPVP8 ")},
      {"Ogg", "OggS\x00\x02"},
      {"MP3 with a tag", "ID3\x04"},
      {"MP3 frame", "\xff\xfb\x90\x64"},
      {"MP4", bytes("\0\0\0\x18" "ftypmp42")},
      {"a component archive", bytes("PK\x03\x04\x14\0")},
      {"gzip", "\x1f\x8b\x08"},
  };
  for (const auto& [what, head] : yes) EXPECT_TRUE(compressed(head)) << what;
  // Near misses: a RIFF header naming WAVE shows that the first four bytes do not settle it, and a
  // lone 0xff is half of what opens an MP3 frame.
  const std::pair<const char*, std::string> no[] = {
      {"XML", "<?xml version=\"1.0\"?>"},
      {"XML with a BOM", "\xef\xbb\xbf<?xml"},
      {"a TrueType font", bytes("\0\x01\0\0\0\x0f")},
      {"RIFF that is no WebP", bytes("RIFF\x10\x20\x30\x00WAVEfmt ")},
      {"an empty file", ""},
      {"one byte of a sync", "\xff"},
  };
  for (const auto& [what, head] : no) EXPECT_FALSE(compressed(head)) << what;
}

TEST(CompressedContent, NamesDecideWhereTheBytesDoNot) {
  // Four question marks match none of the signatures, which leaves the name to decide. Case must
  // not matter, as .JPG shows.
  for (const char* name : {"wallpaper/default_wallpaper.JPG", "a.png", "ringtones/r.ogg", "p.webp", "fonts/f.woff2"})
    EXPECT_TRUE(compressed("????", name)) << name;
  // The extension has to end the last path part after a dot: "png" has no dot, "res.png/notes" has
  // it in the folder, and "a.jpgx" runs on past it.
  for (const char* name : {"theme_values.xml", "png", "res.png/notes", "a.jpgx", "description.xml", "f.ttf"})
    EXPECT_FALSE(compressed("????", name)) << name;
}

}  // namespace
}  // namespace quillora::test
