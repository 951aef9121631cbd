#pragma once
// The unpack window: shows one status line while the package is unpacked on a
// worker thread, which 取消 stops; closes itself on success and otherwise waits
// for its close button.
#include <QDialog>
#include <atomic>
#include <functional>

#include "package/pipeline_thread_qt.h"
#include "package/run_progress.h"
#include "package/unpack.h"
#include "project/text.h"
#include "shell/window_services_qt.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillora {

class UnpackWindow : public QDialog {
  Q_OBJECT
 public:
  // Unpacked, the package becomes the shell's open project.
  UnpackWindow(QWidget* owner, WindowServices& shell, const Text& packagePath);
  ~UnpackWindow() override;

  // What runs on the worker; tests put a scripted one here before the window shows.
  std::function<UnpackResult(const Text&, AppState&, const UnpackContext&)> pipeline = unpackPackageResult;

  // The work, which the first activation starts; the window closes only once
  // it has ended.
  void runUnpack();
  const bool& workFinished() const { return finished_; }
  // Asks the work to stop at its next check, which leaves nothing half-written;
  // with `thenClose` the window closes once the work has ended.
  void cancelWork(bool thenClose = false);

 signals:
  // The state names the new project; the window closes right after.
  void projectUnpacked();

 private:
  QLabel* 标签状态 = nullptr;
  QPushButton* 按钮关闭 = nullptr;
  QPushButton* 按钮取消 = nullptr;  // while the work runs, where 关闭 will stand
  QProgressBar* 进度条状态 = nullptr;  // under the status: how far the current step is

  void finishUnpack(const UnpackResult& result, const AppState& unpacked);

  WindowServices& shell_;
  Text packagePath_;
  bool finished_ = false;
  std::atomic<bool> cancelRequested_{false};  // read by the work's threads
  bool closeWhenFinished_ = false;
  RunProgress progress_{unpackPhaseShares()};  // one bar over every phase
  PipelineThread thread_;  // last: it waits for the work before the rest goes
};

// The window's rows of the command table (app/command_table_commands.cpp),
// bound once its form is built.
void wireCommands(UnpackWindow& window);

}  // namespace quillora
