#include <QApplication>
#include <unistd.h>

#include "app/main_window.h"
#include "app/startup.h"
#include "project/paths.h"

namespace quillora {

int startApplication(int argc, char** argv) {
  const Text programFolder = currentProgramFolder();
  if (::chdir(toFsPath(programFolder).c_str()) != 0) {
    // Paths are absolute everywhere; the working folder is only a courtesy.
  }
  AppState state;
  QApplication application(argc, argv);
  MainWindowSetup setup;
  setup.programFolder = programFolder;
  MainWindow window(state, std::move(setup));
  window.showMaximized();
  return application.exec();
}

}  // namespace quillora
