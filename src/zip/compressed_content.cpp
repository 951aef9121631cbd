#include "zip/compressed_content.h"

#include <cstring>
#include <string_view>

#include "zip/zip_names.h"

namespace quillora::zip {

namespace {

bool startsWith(const std::uint8_t* head, std::size_t n, std::size_t at, std::string_view magic) {
  return n >= at + magic.size() && std::memcmp(head + at, magic.data(), magic.size()) == 0;
}

bool hasCompressedSuffix(const Text& name) {
  static constexpr std::string_view kSuffixes[] = {".png", ".jpg", ".jpeg", ".webp", ".gif", ".ogg",
                                                   ".mp3", ".m4a", ".aac",  ".mp4",  ".flac", ".opus",
                                                   ".mtz", ".apk", ".jar",  ".woff2"};
  const Text suffix = nameSuffix(name);
  for (std::string_view s : kSuffixes)
    if (suffix == s) return true;
  return false;
}

}  // namespace

bool holdsCompressedData(const std::uint8_t* head, std::size_t n, const Text& name) {
  static constexpr std::string_view kMagics[] = {
      "\x89PNG",                // PNG
      "\xff\xd8\xff",           // JPEG
      "GIF8",                   // GIF
      "OggS",                   // Ogg
      "ID3",                    // MP3 with a tag
      "fLaC",                   // FLAC
      std::string_view("PK\x03\x04", 4),  // ZIP, as our component archives
      "\x1f\x8b",               // gzip
      "BZh",                    // bzip2
      "\xfd" "7zXZ",            // xz
      "\x28\xb5\x2f\xfd",       // Zstandard
      "7z\xbc\xaf\x27\x1c",     // 7-Zip
      "wOF2",                   // WOFF 2 font
  };
  for (std::string_view magic : kMagics)
    if (startsWith(head, n, 0, magic)) return true;
  if (startsWith(head, n, 0, "RIFF") && startsWith(head, n, 8, "WEBP")) return true;
  if (startsWith(head, n, 4, "ftyp")) return true;  // MP4, M4A, HEIF
  // An MP3 frame without a tag: eleven bits of sync.
  if (n >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0) return true;
  return hasCompressedSuffix(name);
}

}  // namespace quillora::zip
