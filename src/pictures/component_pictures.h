#pragma once
// The pictures of a style component: every picture file anywhere below its
// folder (res/drawable-*, the night variant's nightmode/res/drawable-*, and
// folders of any other name), with the folder each is shown under.
#include <cstdint>
#include <vector>

#include "project/paths.h"

namespace quillora {

struct ComponentPicture {
  FsPath relativePath;  // below the component's folder, as listed
  std::uint64_t fileSize = 0;
};

// Files ending in .png, .jpg, .jpeg, .gif, .webp or .bmp in any letter case,
// sorted by their relative paths; symbolic links are neither followed nor listed.
std::vector<ComponentPicture> listComponentPictures(const FsPath& componentFolder);

// The name a folder is shown under: "res/drawable-xxhdpi" as "xxhdpi",
// "nightmode/res/drawable-xxhdpi" as "nightmode/xxhdpi", "res/drawable" as
// "drawable"; any other folder as its relative path, "/" for the component's own.
Text pictureFolderLabel(const FsPath& relativeFolder);
// The relative folder a shown label stands for, the reverse of pictureFolderLabel
// for densities: "xxhdpi" gives "res/drawable-xxhdpi", "nightmode/hdpi" gives
// "nightmode/res/drawable-hdpi", "drawable" gives "res/drawable".
FsPath drawableFolderFor(const Text& label);
// The name a drawable value uses for a file: without its extension and a ".9".
Text drawableNameOf(const FsPath& fileName);

}  // namespace quillora
