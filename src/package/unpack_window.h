#pragma once
// The unpack window: shows one status line while the package is unpacked on a
// worker thread, which 取消 stops; closes itself on success and otherwise waits
// for its close button.
#include <functional>

#include "package/package_window_frame_qt.h"
#include "package/unpack.h"
#include "project/text.h"
#include "shell/window_services_qt.h"

namespace quillora {

class UnpackWindow : public PipelineWindow {
  Q_OBJECT
 public:
  // Unpacked, the package becomes the shell's open project.
  UnpackWindow(QWidget* owner, WindowServices& shell, const Text& packagePath);

  // What runs on the worker; tests put a scripted one here before the window shows.
  std::function<UnpackResult(const Text&, AppState&, const UnpackContext&)> pipeline = unpackPackageResult;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runUnpack();

 signals:
  // The state names the new project; the window closes right after.
  void projectUnpacked();

 private:
  void finishUnpack(const UnpackResult& result, const AppState& unpacked);

  WindowServices& shell_;
  Text packagePath_;
};

// The window's rows of the command table (app/command_table_commands.cpp),
// bound once its form is built.
void wireCommands(UnpackWindow& window);

}  // namespace quillora
