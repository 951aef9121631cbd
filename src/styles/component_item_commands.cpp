/*
 * Both commands work on the page's selected component and return without a word when there is none
 * or its kind does not fit. One replaces an archive by its expanded folder through
 * expandComponentArchive, the other copies the day values file into the component's night folder.
 * A failure shows an error and returns at once; success ends in relistAndChoose with the kind of
 * item that now exists on disk.
 */
#include "styles/component_item_commands.h"

#include <QGuiApplication>

#include "project/encoding.h"
#include "project/file_system.h"
#include "project/project_files.h"
#include "styles/component_archive.h"
#include "styles/component_list.h"
#include "styles/style_page.h"

namespace quillora {

void expandComponentArchiveCommand(StylePage& page, WindowServices& shell) {
  const std::optional<ComponentItem> item = page.selectedComponent();
  if (!item || item->kind != ComponentItemKind::Archive) return;
  // A large component takes a moment, and the window takes no input meanwhile.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const ExpandOutcome outcome = expandComponentArchive(shell.state.projectFolder, item->listedName);
  QGuiApplication::restoreOverrideCursor();
  if (outcome.end != ExpandEnd::Done) {
    shell.dialogs.error("展开"_text, expandFailureText(item->shownName, outcome));
    return;
  }
  // The folder has taken the archive's name, so the same listed name now belongs to a Folder item.
  relistAndChoose(page, shell, ComponentItemKind::Folder, item->listedName);
}

void makeNightValues(StylePage& page, WindowServices& shell) {
  const std::optional<ComponentItem> item = page.selectedComponent();
  if (!item || item->kind != ComponentItemKind::Folder) return;
  const Text& project = shell.state.projectFolder;
  const FsPath fsProject = toFsPath(project);
  // A night file that already exists is never copied over: the command then only chooses its item.
  if (!hasNightValues(fsProject, *item)) {
    if (!shell.settleUnsavedEdits("创建夜间值"_text, EditedPages::Style)) return;
    const FsPath component = componentPath(fsProject, *item);
    const FsPath night = component / kNightFolderName;
    const ComponentItem nightItem{ComponentItemKind::Night, item->listedName, item->shownName};
    const FsPath nightFile = nightStyleValuesFsPath(fsProject, item->listedName);
    const bool made = (isFolder(night) || makeFolder(night)) &&
                      copyFile(styleValuesFsPath(fsProject, item->listedName), nightFile);
    if (!made) {
      removeFile(nightFile);  // nothing half-copied is taken for night values
      shell.dialogs.error("创建夜间值"_text, "无法创建"_text + componentValuesShownPath(project, nightItem) + "！"_text);
      return;
    }
  }
  relistAndChoose(page, shell, ComponentItemKind::Night, item->listedName);
}

}  // namespace quillora
