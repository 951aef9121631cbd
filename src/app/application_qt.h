#pragma once
#include <memory>

#include "app/app_state.h"

namespace quillora {

class MainWindow;

// The program's main window as the program shows it: real dialogs, the real
// editor and tool paths, maximised.
std::unique_ptr<MainWindow> showProgramWindow(AppState& state, const Text& programFolder);

}  // namespace quillora
