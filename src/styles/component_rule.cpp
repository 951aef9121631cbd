/*
 * Judges folders by name alone, without looking at the disk. Whole names are compared, so "fonts2"
 * and ".github" may still be components.
 */
#include "styles/component_rule.h"

#include <array>

namespace quillora {

// Compares exactly: "Fonts" is not recognised here, which is why isStyleComponentName lower-cases
// the name first.
bool isResourceFolderName(const Text& lowerName) {
  static constexpr std::array<const char*, 6> kResourceFolders = {"boots",       "fonts",     "preview",
                                                                  "audioeffect", "ringtones", "wallpaper"};
  for (const char* resource : kResourceFolders)
    if (lowerName == resource) return true;
  return false;
}

bool isVersionControlFolderName(const Text& listedName) {
  const Text lower = textLower(listedName);
  return lower == ".git" || lower == ".svn" || lower == ".hg";
}

bool isStyleComponentName(const Text& listedName) {
  if (listedName == "." || listedName == "..") return false;
  if (isVersionControlFolderName(listedName)) return false;
  return !isResourceFolderName(textLower(listedName));
}

}  // namespace quillora
