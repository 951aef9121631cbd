/*
 * Starts the unpack as background work, routes its replace question to the GUI thread, and passes
 * the outcome to finishUnpack when the work ends.
 */
#include "package/unpack_window.h"

#include <memory>

#include <QPushButton>

#include "package/package_window_frame_qt.h"
#include "project/encoding.h"

namespace quillora {

UnpackWindow::UnpackWindow(QWidget* owner, WindowServices& shell, const Text& packagePath)
    : PipelineWindow(owner, "Mtz解包"_text, unpackPhaseShares()), shell_(shell), packagePath_(packagePath) {
  wireCommands(*this);
}

void UnpackWindow::runUnpack() {
  UnpackContext context;
  context.programFolder = shell_.programFolder;
  reportTo(context);
  // The thread and dialogs are captured by reference, so both must outlive the work; the question
  // is copied into the inner call.
  context.askReplace = [&thread = thread(), &dialogs = shell_.dialogs](const Text& question) {
    return thread.onGuiThread<bool>([&dialogs, question] { return dialogs.question("解包"_text, question, true); },
                                    false);
  };
  // The work gets a copy of the state: the GUI thread's record changes only
  // once the work has ended, and only on success.
  auto state = std::make_shared<AppState>(shell_.state);
  // Both callbacks below share ownership of state and result, which therefore outlive this
  // function.
  auto result = std::make_shared<UnpackResult>();
  startWork([pipeline = pipeline, path = packagePath_, context, state, result] {
              *result = pipeline(path, *state, context);
            },
            [this, state, result] { finishUnpack(*result, *state); });
}

void UnpackWindow::finishUnpack(const UnpackResult& result, const AppState& unpacked) {
  if (result.installed()) {
    // Both fields are set before the signal, so its receivers already find the new project in the
    // shell.
    shell_.state.projectFolder = unpacked.projectFolder;
    shell_.state.projectName = unpacked.projectName;
    emit projectUnpacked();
    close();
  } else if (!closedAsAsked()) {
    按钮关闭->show();
  }
}

}  // namespace quillora
