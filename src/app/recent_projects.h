#pragma once
// The 文件 › 最近的工程 list: project folders, the newest first, each once.
#include <vector>

#include "project/text.h"

namespace quillora {

inline constexpr int kRecentProjectCount = 8;

// The folder comes first; an older mention of it goes, and so does whatever
// falls beyond the last place.
std::vector<Text> withRecentProject(std::vector<Text> recent, const Text& folder);

}  // namespace quillora
