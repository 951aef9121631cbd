#include "package/unpack_window.h"

#include <QLabel>
#include <QPushButton>

#include "app/main_window.h"
#include "package/package_window_frame_qt.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "project/open_project_commands.h"

namespace quillora {

UnpackWindow::UnpackWindow(MainWindow& mainWindow, const Text& packagePath)
    : QDialog(&mainWindow), mainWindow_(mainWindow), packagePath_(packagePath) {
  buildPipelineFrame(*this, "Mtz解包"_text, 标签状态, 按钮关闭);
  wireCommands(*this);
}

void UnpackWindow::runUnpack() {
  UnpackContext context;
  context.programFolder = mainWindow_.programFolder;
  context.setStatus = [this](const Text& status) { showPipelineStatus(标签状态, status); };
  context.askReplace = [this](const Text& question) {
    return mainWindow_.dialogs.question("解包"_text, question, true);
  };
  const int result = unpackPackage(packagePath_, mainWindow_.state, context);
  finished_ = true;
  if (result == 1) {
    refreshProject(mainWindow_);
    close();
  } else {
    按钮关闭->show();
  }
}

}  // namespace quillora
