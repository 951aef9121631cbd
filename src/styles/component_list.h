#pragma once
// The items of the component selector. A component kept as a folder is edited
// through its theme_values.xml, and its night values, where it has them, right
// after it; a component kept as a ZIP archive at the project's root is listed
// to be expanded; a name that is both a folder and an archive is refused.
#include <optional>
#include <vector>

#include "project/paths.h"

namespace quillora {

enum class ComponentItemKind { Folder, Night, Archive, Clash };

struct ComponentItem {
  ComponentItemKind kind = ComponentItemKind::Folder;
  FsPath listedName;  // the folder (of a night item too) or the archive file, as listed
  Text shownName;     // lower-cased
};

// The component's name, marked for all but a folder: "name（夜间）",
// "name（压缩）", "name（重名）".
Text componentItemText(const ComponentItem& item);

// Folders that are components and root files that are component archives, in
// listing order; each folder's night item right after it. A folder and an
// archive of one name give one clash item, where the first of them is listed.
// Empty when the folder cannot be listed.
std::vector<ComponentItem> listComponentItems(const FsPath& projectFolder);

// In the order the selector shows them: by name without regard to letter
// case, letters compared as capitals (so "_" follows them), as the listing of
// the model's platform had it; a night item stays after its folder.
std::vector<ComponentItem> sortedByName(std::vector<ComponentItem> items);

// The values file the item edits: the day file of a folder, the night file of
// a night item; nothing for an archive or a clash.
std::optional<FsPath> componentValuesFile(const FsPath& projectFolder, const ComponentItem& item);
// The same path as the user sees it (the shown name).
Text componentValuesShownPath(const Text& projectFolder, const ComponentItem& item);
// The component's folder or archive as it is reached.
FsPath componentPath(const FsPath& projectFolder, const ComponentItem& item);
// The folders whose res/ hold the pictures the file's drawables name, in the
// order they are looked in: a night file's nightmode/ before its component.
std::vector<FsPath> componentPictureFolders(const FsPath& projectFolder, const ComponentItem& item);
// Whether a folder item's component has night values already.
bool hasNightValues(const FsPath& projectFolder, const ComponentItem& item);

}  // namespace quillora
