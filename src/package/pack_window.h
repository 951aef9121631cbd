#pragma once
// The pack window: shows the package path and one status line per step while
// the project is packed on a worker thread, which 取消 stops, and ends with its
// close button whatever happened.
#include <cstdint>
#include <functional>

#include "package/pack.h"
#include "package/package_window_frame_qt.h"
#include "package/pipeline_thread_qt.h"
#include "project/text.h"

namespace quillora {

class PackWindow : public PipelineWindow {
  Q_OBJECT
 public:
  // Packs the project the state names, as it stands when the work starts.
  PackWindow(QWidget* owner, const AppState& state, const Text& packagePath);

  // What runs on the worker; tests put a scripted one here before the window shows.
  std::function<PackOutcome(const Text&, const AppState&, const PackContext&)> pipeline = packProjectExplained;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runPack();

 private:
  const AppState& state_;
  Text packagePath_;
};

// The window's rows of the command table (app/command_table_commands.cpp),
// bound once its form is built.
void wireCommands(PackWindow& window);

// "封包完成" followed by the package's path and size, once it is written.
Text finishedPackStatus(const Text& packagePath);
Text packageSizeText(std::uint64_t bytes);

// From the pipeline's thread: copies a folder tree there (links are not
// copied) while a progress dialog on the GUI thread, which keeps the
// program's other windows disabled, shows how far it is.
void copyFolderWithProgress(PipelineThread& thread, QWidget* owner, const Text& from, const Text& to);

}  // namespace quillora
