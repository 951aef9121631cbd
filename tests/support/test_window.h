#pragma once
// The main window as the window tests use it: a program folder of its own,
// scripted dialogs, and a process starter that only records what it was asked.
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "support/controls.h"
#include "support/fake_dialogs.h"
#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora::test {

struct StartedProcess {
  FsPath program;
  std::vector<FsPath> arguments;
};

struct TestWindowOptions {
  bool withEditor = false;       // an editor file in the program folder
  Text extractorTarget{};        // empty: no tool to link
  QString settingsFile{};        // empty: the window remembers nothing
};

struct TestWindow {
  ScratchFolder programDir;
  FakeDialogs fake;
  AppState state;
  std::vector<StartedProcess> started;
  std::unique_ptr<MainWindow> window;

  explicit TestWindow(TestWindowOptions options = {}) {
    if (options.withEditor) writeBytes(programDir.path() / "editor", "");
    MainWindowSetup setup;
    setup.programFolder = programDir.text();
    setup.extractorTarget = options.extractorTarget.empty() ? programDir / "no-tool" : options.extractorTarget;
    setup.editorPath = programDir / (options.withEditor ? "editor" : "no-editor");
    setup.dialogs = fake.dialogs();
    setup.settingsFile = options.settingsFile;
    setup.startProcess = [this](const FsPath& program, const std::vector<FsPath>& arguments) {
      started.push_back({program, arguments});
    };
    window = std::make_unique<MainWindow>(state, std::move(setup));
  }

  MainWindow* operator->() { return window.get(); }
  MainWindow& operator*() { return *window; }
};

}  // namespace quillora::test
