#pragma once
// The picture file that a drawable value names inside its component.
#include <optional>
#include <vector>

#include "project/paths.h"

namespace quillora {

// For "@drawable/x": the file x.png, x.9.png, x.jpg, x.jpeg, x.gif or x.webp in
// the component's res/drawable-* or res/drawable folder, the densest folder
// first (xxxhdpi, xxhdpi, xhdpi, hdpi, tvdpi, mdpi, ldpi, any "<N>dpi" by its N;
// nodpi, anydpi and no density last). Among folders of one density, fewer
// other qualifiers (-v21, -land, -night) come first, then the name. Names
// compare without letter case, an exact match first; the path keeps the case on
// disk. Symbolic links are never followed, so nothing outside the component is
// found. Nothing for any other value (@android:drawable/..., @null, colours).
std::optional<FsPath> findDrawablePicture(const FsPath& componentFolder, const Text& value);
// Whether the value has the form "@drawable/x" with a name of letters, digits,
// "_" and "."; nothing else is ever found, without looking at any folder.
bool mayNameDrawablePicture(const Text& value);
// The same in each folder in turn, the first that has the picture winning: a
// night file's pictures are looked for in nightmode/ before the component.
std::optional<FsPath> findDrawablePicture(const std::vector<FsPath>& folders, const Text& value);

}  // namespace quillora
