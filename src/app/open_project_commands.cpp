/*
 * Turns a chosen file path into the open project and reloads the views from it. The dialog and
 * other callers meet in openProject(), which settles unsaved edits, sets the folder and name in
 * the state, and leaves the loading to refreshProject().
 */
#include "app/open_project_commands.h"

#include <QGroupBox>
#include <QLabel>

#include "app/main_window.h"
#include "app/main_window_settings_qt.h"
#include "app/unsaved_edits_commands.h"
#include "app/window_layout_commands.h"
#include "package/unpack.h"
#include "pictures/picture_commands.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "project/project_files.h"
#include "shell/qt_text_qt.h"
#include "styles/style_page.h"

namespace quillora {

void openCommand(MainWindow& window) {
  FileDialogRequest request;
  request.title = "选择description.xml"_text;
  request.filterName = kDescriptionFileName;
  request.filterPattern = kDescriptionFileName;
  const Text themes = themesFolder(window.programFolder);
  // The themes folder appears with the first unpack; until then start beside the program.
  request.folder = isFolder(toFsPath(themes)) ? themes : window.programFolder;
  const Text chosen = window.dialogs.openFile(request);
  if (chosen.empty()) return;
  openProject(window, chosen);
}

void openProject(MainWindow& window, const Text& filePath) {
  const int last = textFindLast(filePath, "/");
  const int first = textFind(filePath, "/");
  // A path such as /description.xml has one slash, so its first and last are the same and its
  // folder would be the root.
  if (last == first) {
    window.dialogs.error("打开"_text, "工程不能放置于磁盘根目录！"_text);
    return;
  }
  // Must precede the state change: edits still belong to the old project, and a refusal leaves
  // that project open.
  if (!settleUnsavedEdits(window, "打开"_text, EditedPages::Both)) return;
  AppState& s = window.state;
  // Positions count from 1: for /a/b/description.xml the last slash is 5, giving /a/b, and the
  // name is the 4 - 3 = 1 character after its last slash, b.
  s.projectFolder = textLeft(filePath, last - 1);
  s.projectName = textRight(s.projectFolder, textLength(s.projectFolder) - textFindLast(s.projectFolder, "/"));
  refreshProject(window);
}

void refreshProject(MainWindow& window) {
  loadPreview(*window.分组框预览(), window.services);
  loadDescription(*window.页基本信息(), window.services);
  window.分组框编辑()->show();
  listStyleComponents(*window.页样式编辑(), window.services);
  // Comes after the style listing, whose accessor has built the style page, so builtStylePage() is
  // not null here.
  syncPicturePage(*window.页图片(), window.builtStylePage(), window.services);
  window.状态条1窗格0->setText(toQString("当前工程："_text + window.state.projectName));
  layoutMainWindow(window);
  showWindowCaption(window);
  rememberRecentProject(window);
}

}  // namespace quillora
