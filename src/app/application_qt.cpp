#include <QApplication>
#include <QScreen>
#include <QTimer>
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
  // Maximising is the window manager's job; where none runs, the window would
  // stay at its restored placement, so it takes the screen's work area itself.
  QTimer::singleShot(500, &window, [&window] {
    const QRect available = window.screen()->availableGeometry();
    if (window.isMaximized() && window.frameGeometry().size() != available.size()) {
      window.setGeometry(available);
    }
  });
  return application.exec();
}

}  // namespace quillora
