#pragma once
// Where a project keeps its files: the one place their names are spelled.
// Each path comes as the text the user sees and, where a listed name must be
// reached again, as the path the file system takes.
#include "project/paths.h"

namespace quillora {

inline constexpr char kDescriptionFileName[] = "description.xml";
inline constexpr char kStyleValuesFileName[] = "theme_values.xml";
// Inside a component: the values and pictures of its night mode.
inline constexpr char kNightFolderName[] = "nightmode";

Text descriptionPath(const Text& projectFolder);
FsPath descriptionFsPath(const FsPath& projectFolder);
// The default wallpaper the preview shows.
Text wallpaperPath(const Text& projectFolder);
// A component's theme_values.xml as the user sees it: the shown (lower-cased) name.
Text styleValuesPath(const Text& projectFolder, const Text& shownName);
// The same file as it is reached, built from the name as the folder was listed.
FsPath styleValuesFsPath(const FsPath& projectFolder, const FsPath& listedName);
// The component's nightmode/theme_values.xml, shown and as it is reached.
Text nightStyleValuesPath(const Text& projectFolder, const Text& shownName);
FsPath nightStyleValuesFsPath(const FsPath& projectFolder, const FsPath& listedName);

}  // namespace quillora
