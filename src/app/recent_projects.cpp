#include "app/recent_projects.h"

#include <algorithm>

namespace quillora {

std::vector<Text> withRecentProject(std::vector<Text> recent, const Text& folder) {
  recent.erase(std::remove(recent.begin(), recent.end(), folder), recent.end());
  recent.insert(recent.begin(), folder);
  // Empty names and duplicates from an edited settings file go too.
  std::vector<Text> kept;
  for (const Text& entry : recent)
    if (!entry.empty() && std::find(kept.begin(), kept.end(), entry) == kept.end() &&
        kept.size() < static_cast<std::size_t>(kRecentProjectCount))
      kept.push_back(entry);
  return kept;
}

}  // namespace quillora
