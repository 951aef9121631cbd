/*
 * Carries out the unpack and pack commands up to the point where a window takes over. Each asks
 * for a package path, then has unsaved edits settled, and only then makes and shows its window, so
 * giving up at either question leaves nothing started.
 */
#include "app/package_commands.h"

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/unsaved_edits_commands.h"
#include "package/pack_window.h"
#include "package/unpack.h"
#include "package/unpack_window.h"
#include "project/encoding.h"

namespace quillora {

namespace {

FileDialogRequest packageRequest(const Text& title) {
  FileDialogRequest request;
  request.title = title;
  request.filterName = "Miui主题包(*.mtz)"_text;
  request.filterPattern = "*.mtz";
  return request;
}

}  // namespace

UnpackWindow* makeUnpackWindow(MainWindow& window, const Text& packagePath) {
  auto* unpack = new UnpackWindow(&window, window.services, packagePath);
  // With the main window as the connection's context, the connection ends when that window is
  // destroyed, so the captured reference is not used after it.
  QObject::connect(unpack, &UnpackWindow::projectUnpacked, &window, [&window] { refreshProject(window); });
  return unpack;
}

PackWindow* makePackWindow(MainWindow& window, const Text& packagePath) {
  return new PackWindow(&window, window.state, packagePath);
}

void unpackCommand(MainWindow& window) {
  const FileDialogRequest request = packageRequest("选择主题包"_text);
  const Text path = window.dialogs.openFile(request);
  // An empty path ends the command before the unsaved edits are asked about.
  if (path.empty()) return;
  // A successful unpack reloads every page, and may replace the open project's folder.
  if (!settleUnsavedEdits(window, "解包"_text, EditedPages::Both)) return;
  makeUnpackWindow(window, path)->show();
}

void packCommand(MainWindow& window) {
  // Checked before the dialog, so nobody chooses a file name for nothing.
  if (window.state.projectFolder.empty()) {
    window.dialogs.error("封包"_text, "没有可封包的工程！"_text);
    return;
  }
  FileDialogRequest request = packageRequest("保存主题包"_text);
  request.fileName = window.state.projectName + ".mtz";
  request.folder = themesFolder(window.programFolder);
  request.defaultSuffix = "mtz";
  const Text path = window.dialogs.saveFile(request);
  if (path.empty()) return;
  // Must come before the pack window is made: edits saved here reach the disk in time to be
  // packed.
  if (!offerSavingBeforePacking(window)) return;
  makePackWindow(window, path)->show();
}

}  // namespace quillora
