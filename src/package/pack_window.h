#pragma once
// The pack window: shows the package path and one status line per step while
// the project is packed on a worker thread, which 取消 stops, and ends with its
// close button whatever happened.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>

#include "package/pack.h"
#include "package/pipeline_thread_qt.h"
#include "package/run_progress.h"
#include "project/text.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillora {

class PackWindow : public QDialog {
  Q_OBJECT
 public:
  // Packs the project the state names, as it stands when the work starts.
  PackWindow(QWidget* owner, const AppState& state, const Text& packagePath);
  ~PackWindow() override;

  // What runs on the worker; tests put a scripted one here before the window shows.
  std::function<PackOutcome(const Text&, const AppState&, const PackContext&)> pipeline = packProjectExplained;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runPack();
  const bool& workFinished() const { return finished_; }
  // Asks the work to stop at its next check, which leaves nothing half-written;
  // with `thenClose` the window closes once the work has ended.
  void cancelWork(bool thenClose = false);

 private:
  QLabel* 标签状态 = nullptr;
  QPushButton* 按钮关闭 = nullptr;
  QPushButton* 按钮取消 = nullptr;  // while the work runs, where 关闭 will stand
  QProgressBar* 进度条状态 = nullptr;  // under the status: how far the current step is

  const AppState& state_;
  Text packagePath_;
  bool finished_ = false;
  std::atomic<bool> cancelRequested_{false};  // read by the work's threads
  bool closeWhenFinished_ = false;
  RunProgress progress_{packPhaseShares()};  // one bar over every phase
  PackOutcome outcome_;  // written by the work, read once it has ended
  PipelineThread thread_;  // last: it waits for the work before the rest goes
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
