#include "project/work_names.h"

#include <cstring>

namespace quillora {

namespace {

// A name of 255 bytes leaves no room for the marks around it.
constexpr std::size_t kLongestStem = 200;

bool uniqueEnd(const std::string& name) {
  if (name.size() < kWorkUniqueLength) return false;
  for (std::size_t i = name.size() - kWorkUniqueLength; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool endsWith(const std::string& text, const char* end) {
  const std::size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

}  // namespace

FsPath workNamePrefix(const FsPath& name, const char* mark) {
  return FsPath("." + name.bytes().substr(0, kLongestStem) + mark);
}

bool isOwnWorkName(const FsPath& listed) {
  const std::string& listedName = listed.bytes();
  if (listedName.empty() || listedName[0] != '.' || !uniqueEnd(listedName)) return false;
  const std::string start = listedName.substr(0, listedName.size() - kWorkUniqueLength);
  if (start == kExpandingPrefix) return true;
  // Something of the target's name stands between the dot and the mark.
  for (const char* mark : {kReplacementMark, kPackingMark})
    if (start.size() > 1 + std::strlen(mark) && endsWith(start, mark)) return true;
  return false;
}

}  // namespace quillora
