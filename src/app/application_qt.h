#pragma once
#include <memory>

#include "project/app_state.h"

class QCoreApplication;

namespace quillora {

class MainWindow;

// Qt's own Simplified Chinese texts (standard buttons and dialogs), from the
// system's Qt translations; false when they are not installed.
bool installQtTranslation(QCoreApplication& application);

// The program's main window as the program shows it: real dialogs, the real
// editor and tool paths, maximised.
std::unique_ptr<MainWindow> showProgramWindow(AppState& state, const Text& programFolder);

}  // namespace quillora
