/*
 * Builds the paths of a project's known files by joining names, without checking that anything
 * exists. Texts and file-system paths have parallel functions, so a caller holding a listed name
 * need not convert it.
 */
#include "project/project_files.h"

namespace quillora {
Text descriptionPath(const Text& projectFolder) { return projectFolder + "/" + kDescriptionFileName; }

FsPath descriptionFsPath(const FsPath& projectFolder) { return projectFolder / kDescriptionFileName; }

Text wallpaperPath(const Text& projectFolder) {
  return projectFolder + "/wallpaper/default_wallpaper.jpg";
}


Text styleValuesPath(const Text& projectFolder, const Text& shownName) {
  return joinPath(joinPath(projectFolder, shownName), kStyleValuesFileName);
}

FsPath styleValuesFsPath(const FsPath& projectFolder, const FsPath& listedName) {
  return projectFolder / listedName / kStyleValuesFileName;
}

// The night values lie one folder deeper than the ordinary ones, under the same file name.
Text nightStyleValuesPath(const Text& projectFolder, const Text& shownName) {
  return joinPath(joinPath(joinPath(projectFolder, shownName), kNightFolderName), kStyleValuesFileName);
}

FsPath nightStyleValuesFsPath(const FsPath& projectFolder, const FsPath& listedName) {
  return projectFolder / listedName / kNightFolderName / kStyleValuesFileName;
}

}  // namespace quillora
