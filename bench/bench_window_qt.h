#pragma once
// The real main window as the window benchmarks drive it: no dialog ever
// shows and nothing is started, with the project's parent as program folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace quillora::bench {

inline std::unique_ptr<MainWindow> quietMainWindow(AppState& state, const std::string& project) {
  MainWindowSetup setup;
  setup.programFolder = std::filesystem::path(project).parent_path().string();
  setup.dialogs.warning = setup.dialogs.information = setup.dialogs.error = [](const Text&, const Text&) {};
  setup.startProcess = [](const FsPath&, const std::vector<FsPath>&) {};
  auto window = std::make_unique<MainWindow>(state, std::move(setup));
  window->resize(1280, 800);
  window->show();
  return window;
}

}  // namespace quillora::bench
