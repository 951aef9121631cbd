#include "styles/component_item_commands.h"

#include <QGuiApplication>

#include "app/main_window.h"
#include "app/unsaved_edits_commands.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "project/project_files.h"
#include "styles/component_archive.h"
#include "styles/component_list.h"
#include "styles/style_page.h"

namespace quillora {

void expandComponentArchiveCommand(MainWindow& window) {
  const std::optional<ComponentItem> item = selectedComponentItem(window);
  if (!item || item->kind != ComponentItemKind::Archive) return;
  // A large component takes a moment, and the window takes no input meanwhile.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const ExpandOutcome outcome = expandComponentArchive(window.state.projectFolder, item->listedName);
  QGuiApplication::restoreOverrideCursor();
  if (outcome.end != ExpandEnd::Done) {
    window.dialogs.error("展开"_text, expandFailureText(item->shownName, outcome));
    return;
  }
  relistAndChoose(window, ComponentItemKind::Folder, item->listedName);
}

void makeNightValues(MainWindow& window) {
  const std::optional<ComponentItem> item = selectedComponentItem(window);
  if (!item || item->kind != ComponentItemKind::Folder) return;
  const Text& project = window.state.projectFolder;
  const FsPath fsProject = toFsPath(project);
  if (!hasNightValues(fsProject, *item)) {
    if (!settleUnsavedEdits(window, "创建夜间值"_text, EditedPages::Style)) return;
    const FsPath component = componentPath(fsProject, *item);
    const FsPath night = component / kNightFolderName;
    const ComponentItem nightItem{ComponentItemKind::Night, item->listedName, item->shownName};
    const FsPath nightFile = nightStyleValuesFsPath(fsProject, item->listedName);
    const bool made = (isFolder(night) || makeFolder(night)) &&
                      copyFile(styleValuesFsPath(fsProject, item->listedName), nightFile);
    if (!made) {
      removeFile(nightFile);  // nothing half-copied is taken for night values
      window.dialogs.error("创建夜间值"_text, "无法创建"_text + componentValuesShownPath(project, nightItem) + "！"_text);
      return;
    }
  }
  relistAndChoose(window, ComponentItemKind::Night, item->listedName);
}

}  // namespace quillora
