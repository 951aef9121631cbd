#pragma once
// The frame the unpack and pack windows share: a fixed 357 by 78 window with a
// title and no title-bar buttons, a status label over a progress bar, a cancel
// button and a hidden close button, centred on the screen and modal to the
// whole program without blocking; and the run of the work behind it.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "package/pipeline_thread_qt.h"
#include "package/run_progress.h"
#include "project/text.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillora {

class PipelineWindow : public QDialog {
  Q_OBJECT
 public:
  ~PipelineWindow() override;

  const bool& workFinished() const { return finished_; }
  // Asks the work to stop at its next check, which leaves nothing half-written;
  // with `thenClose` the window closes once the work has ended.
  void cancelWork(bool thenClose = false);

 protected:
  PipelineWindow(QWidget* owner, const Text& caption, std::vector<double> phaseShares);

  // Points the context's progress, status and cancel check at this window.
  template <typename Context>
  void reportTo(Context& context) {
    context.progress = progressReport();
    context.setStatus = statusReport();
    context.cancelRequested = [this] { return cancelRequested_.load(); };
  }
  // Runs `work` on the worker, then, once it has ended, takes the cancel
  // button away and calls `finished` on the GUI thread. The work may still run
  // while a subclass's own members go, so neither it nor the context's calls
  // reach them: they hold copies, or what outlives the window.
  void startWork(std::function<void()> work, std::function<void()> finished);
  // Closes the window where a close was asked for while the work ran, and
  // says whether it did.
  bool closedAsAsked();

  bool cancelRequested() const { return cancelRequested_; }
  PipelineThread& thread() { return thread_; }

  QLabel* 标签状态 = nullptr;
  QPushButton* 按钮关闭 = nullptr;
  QPushButton* 按钮取消 = nullptr;  // while the work runs, where 关闭 will stand
  QProgressBar* 进度条状态 = nullptr;  // under the status: how far the current step is

 private:
  std::function<void(std::uint64_t, std::uint64_t)> progressReport();
  std::function<void(const Text&)> statusReport();

  bool finished_ = false;
  std::atomic<bool> cancelRequested_{false};  // read by the work's threads
  bool closeWhenFinished_ = false;
  RunProgress progress_;  // one bar over every phase
  PipelineThread thread_;  // last: it waits for the work before the rest goes
};

// Starts the work once, on the window's first activation or, where no window
// manager activates anything, its first show. Until `finished` is true,
// Escape calls `cancelWork(false)` and a close request `cancelWork(true)`
// instead of closing; afterwards Escape is swallowed.
void guardPipelineWindow(QDialog& window, std::function<void()> startWork,
                         std::function<void(bool thenClose)> cancelWork, const bool& finished);

// Shows the step; the work runs on its own thread, so the label is redrawn
// by the event loop as soon as it changes.
void showPipelineStatus(QLabel* status, const Text& text);

}  // namespace quillora
