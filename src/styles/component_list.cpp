/*
 * Turns a project folder into the selector's items and derives an item's label, values file and
 * picture folders from its kind. The kind is settled once, while listing, from what is on disk.
 * Paths are built from listedName, which keeps the letter case on disk; shownName serves for
 * labels, for finding clashes and for sorting. The listing puts a night item directly behind its
 * folder, and both the clash handling and sortedByName depend on that order.
 */
#include "styles/component_list.h"

#include <algorithm>

#include "package/package_layout.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "project/files.h"
#include "project/project_files.h"
#include "project/work_names.h"
#include "styles/component_rule.h"
#include "zip/zip_signature.h"

namespace quillora {
namespace {

// The description is the project's own file, whatever its first bytes.
bool mayBeComponentArchive(const Text& listedName) {
  // Files go by the same name rule as folders, so a ZIP file called "fonts" or ".git" is not
  // listed either.
  return listedName != kDescriptionFileName && isStyleComponentName(listedName);
}

}  // namespace

Text componentItemText(const ComponentItem& item) {
  switch (item.kind) {
    case ComponentItemKind::Folder: return item.shownName;
    case ComponentItemKind::Night: return item.shownName + "（夜间）"_text;
    case ComponentItemKind::Archive: return item.shownName + "（压缩）"_text;
    case ComponentItemKind::Clash: return item.shownName + "（重名）"_text;
  }
  return item.shownName;
}

std::vector<ComponentItem> listComponentItems(const FsPath& projectFolder) {
  std::vector<ComponentItem> items;
  for (const ListedEntry& entry : listFolder(projectFolder)) {
    if (isOwnWorkName(entry.name)) continue;  // a killed expansion's folder is no component
    const Text listed = fromFsName(entry.name);
    ComponentItem item{ComponentItemKind::Folder, entry.name, textLower(listed)};
    if (entry.kind == EntryKind::Folder) {
      // Packing's rule: a folder of widget packages (gadgets/, maml/) is no component.
      if (!packsAsComponent(projectFolder, entry.name)) continue;
    } else if (entry.kind == EntryKind::File && mayBeComponentArchive(listed) &&
               startsWithLocalHeader(projectFolder / entry.name)) {
      item.kind = ComponentItemKind::Archive;
    } else {
      // Other files, and entries that are neither folder nor file, give no item.
      continue;
    }
    // A folder and an archive that the selector would show by one name: which
    // of the two is the component cannot be told, so neither is edited.
    auto same = std::find_if(items.begin(), items.end(), [&](const ComponentItem& other) {
      // Only an archive against something that is not one counts: folder "Icons" and archive
      // "icons" clash, while folders "Icons" and "icons" stay two items. A night item carries its
      // folder's shown name and is passed over, so that the folder itself is what gets marked.
      return other.shownName == item.shownName && other.kind != ComponentItemKind::Night &&
             (other.kind == ComponentItemKind::Archive) != (item.kind == ComponentItemKind::Archive);
    });
    if (same != items.end()) {
      if (same->kind == ComponentItemKind::Folder) {
        // The night item goes as well, since its component can no longer be edited. Erasing behind
        // `same` leaves that iterator valid for the change of kind below.
        auto night = same + 1;
        if (night != items.end() && night->kind == ComponentItemKind::Night) items.erase(night);
      }
      same->kind = ComponentItemKind::Clash;
      continue;
    }
    items.push_back(item);
    if (item.kind == ComponentItemKind::Folder && isFile(nightStyleValuesFsPath(projectFolder, entry.name)))
      items.push_back({ComponentItemKind::Night, entry.name, item.shownName});
  }
  return items;
}

std::vector<ComponentItem> sortedByName(std::vector<ComponentItem> items) {
  // Only ASCII letters change; other bytes compare as they are. "ab" sorts before "a_b", because
  // "B" (66) is below "_" (95), whereas lower-case "b" (98) would be above it.
  auto key = [](const Text& name) {
    Text upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  };
  // A night item has the same key as its folder, so the sort must be stable to keep it behind that
  // folder.
  std::stable_sort(items.begin(), items.end(),
                   [&key](const ComponentItem& a, const ComponentItem& b) { return key(a.shownName) < key(b.shownName); });
  return items;
}

std::optional<FsPath> componentValuesFile(const FsPath& projectFolder, const ComponentItem& item) {
  switch (item.kind) {
    case ComponentItemKind::Folder: return styleValuesFsPath(projectFolder, item.listedName);
    case ComponentItemKind::Night: return nightStyleValuesFsPath(projectFolder, item.listedName);
    default: return std::nullopt;
  }
}

Text componentValuesShownPath(const Text& projectFolder, const ComponentItem& item) {
  const Text listed = fromFsName(item.listedName);
  if (item.kind == ComponentItemKind::Night) return nightStyleValuesPath(projectFolder, listed);
  if (item.kind == ComponentItemKind::Folder) return styleValuesPath(projectFolder, listed);
  // An archive or a clash has no values file, so the path shown is that of the root entry itself.
  return joinPath(projectFolder, listed);
}

FsPath componentPath(const FsPath& projectFolder, const ComponentItem& item) {
  return projectFolder / item.listedName;
}

std::vector<FsPath> componentPictureFolders(const FsPath& projectFolder, const ComponentItem& item) {
  const FsPath component = componentPath(projectFolder, item);
  switch (item.kind) {
    case ComponentItemKind::Folder: return {component};
    case ComponentItemKind::Night: return {component / kNightFolderName, component};
    default: return {};
  }
}

// Asks the disk and not the listed items, so a night file made since the listing counts.
bool hasNightValues(const FsPath& projectFolder, const ComponentItem& item) {
  return isFile(nightStyleValuesFsPath(projectFolder, item.listedName));
}

}  // namespace quillora
