#include "package/unpack_window.h"

#include <QLabel>
#include <QPushButton>

#include "package/package_window_frame_qt.h"
#include "project/encoding.h"

namespace quillora {

UnpackWindow::UnpackWindow(QWidget* owner, WindowServices& shell, const Text& packagePath)
    : QDialog(owner), shell_(shell), packagePath_(packagePath), thread_(*this) {
  buildPipelineFrame(*this, "Mtz解包"_text, 标签状态, 按钮关闭);
  进度条状态 = addPipelineProgress(*this);
  按钮取消 = addPipelineCancel(*this, cancelRequested_, 标签状态);
  connect(按钮关闭, &QPushButton::clicked, this, &QWidget::close);
  wireCommands(*this);
}

// Going away mid-run stops the work rather than waiting for all of it.
UnpackWindow::~UnpackWindow() { cancelRequested_ = true; }

// Asked as the button asks it, and once.
void UnpackWindow::cancelWork(bool thenClose) {
  if (finished_) return;
  closeWhenFinished_ = closeWhenFinished_ || thenClose;
  if (按钮取消->isEnabled()) 按钮取消->click();
}

void UnpackWindow::runUnpack() {
  UnpackContext context;
  context.programFolder = shell_.programFolder;
  // Counts come much faster than the window draws: only the latest is shown.
  context.progress = [this](std::uint64_t done, std::uint64_t total) {
    // Mapped where it is counted, so no phase's end is lost to a dropped post.
    const int shown = progress_.report(done, total);
    thread_.postLatest([this, shown] { showPipelineProgress(进度条状态, shown, RunProgress::kWhole); });
  };
  context.setStatus = [this](const Text& status) {
    // Waited for, so every step stays on the label at least until the next one.
    thread_.onGuiThread([this, status] { showPipelineStatus(标签状态, status); });
  };
  context.askReplace = [this](const Text& question) {
    return thread_.onGuiThread<bool>([this, question] { return shell_.dialogs.question("解包"_text, question, true); },
                                     false);
  };
  context.cancelRequested = [this] { return cancelRequested_.load(); };
  // The work gets a copy of the state: the GUI thread's record changes only
  // once the work has ended, and only on success.
  auto state = std::make_shared<AppState>(shell_.state);
  auto result = std::make_shared<UnpackResult>();
  thread_.start([this, context, state, result] { *result = pipeline(packagePath_, *state, context); },
                [this, state, result] { finishUnpack(*result, *state); });
}

void UnpackWindow::finishUnpack(const UnpackResult& result, const AppState& unpacked) {
  finished_ = true;
  按钮取消->hide();
  if (result.installed()) {
    shell_.state.projectFolder = unpacked.projectFolder;
    shell_.state.projectName = unpacked.projectName;
    emit projectUnpacked();
    close();
  } else if (closeWhenFinished_) {
    close();
  } else {
    按钮关闭->show();
  }
}

}  // namespace quillora
