/*
 * Runs a packing behind a window and shows its folder copies in a progress dialog. runPack hands
 * the pipeline to a worker with a context whose copyFolder leads back to copyFolderWithProgress;
 * that copies on the calling thread and passes each widget change to the GUI thread. When the work
 * ends, the finish callback turns the shared outcome into the last status and brings up the close
 * button.
 */
#include "package/pack_window.h"

#include <sys/stat.h>

#include <functional>
#include <memory>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "package/pack.h"
#include "package/package_window_frame_qt.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "shell/qt_text_qt.h"

namespace quillora {

namespace {

int countFiles(const FsPath& folder) {
  int count = 0;
  for (const ListedEntry& entry : listFolder(folder)) {
    if (entry.kind == EntryKind::File) ++count;
    else if (entry.kind == EntryKind::Folder) count += countFiles(folder / entry.name);
  }
  return count;
}

// Counts each file copied, with `copied` after each.
void copyCounting(const FsPath& from, const FsPath& to, int& count, const std::function<void(int)>& copied) {
  // An existing folder is good enough; when there is none, the whole subtree is skipped and its
  // files stay uncounted.
  if (!makeFolder(to) && !isFolder(to)) return;
  for (const ListedEntry& entry : listFolder(from)) {
    const FsPath source = from / entry.name;
    const FsPath target = to / entry.name;
    if (entry.kind == EntryKind::Folder) {
      copyCounting(source, target, count, copied);
    } else if (entry.kind == EntryKind::File) {
      // The result is not passed on, so the count means files tried; packProjectExplained compares
      // both trees afterwards.
      copyFile(source, target);
      copied(++count);
    }
  }
}

}  // namespace

Text packageSizeText(std::uint64_t bytes) {
  QString text;
  // 1023 stays in bytes, 1536 becomes "1.5 KB", and gigabytes get two decimals.
  if (bytes < 1024) text = QString::number(bytes) + QStringLiteral(" 字节");
  else if (bytes < 1024 * 1024) text = QString::number(bytes / 1024.0, 'f', 1) + QStringLiteral(" KB");
  else if (bytes < std::uint64_t{1024} * 1024 * 1024) text = QString::number(bytes / 1048576.0, 'f', 1) + QStringLiteral(" MB");
  else text = QString::number(bytes / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
  return fromQString(text);
}

Text finishedPackStatus(const Text& packagePath) {
  struct stat info {};
  if (::stat(toFsPath(packagePath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "封包完成"_text;
  return "封包完成："_text + packagePath + "（"_text + packageSizeText(static_cast<std::uint64_t>(info.st_size)) +
         "）"_text;
}

void copyFolderWithProgress(PipelineThread& thread, QWidget* owner, const Text& from, const Text& to) {
  const FsPath source = toFsPath(from);
  if (!isFolder(source)) return;
  // Counted beforehand to give the bar its range; with no files the range is 0 to 0, which Qt
  // draws as a busy bar.
  const int files = countFiles(source);
  // Shown without events processed inside it (its own setValue would on a
  // modal dialog): the bar is set directly, and the GUI thread goes on as ever.
  struct Shown {
    QPointer<QProgressDialog> dialog;
    QPointer<QProgressBar> bar;
  };
  // Shared with the posted updates, so it lives until the last of them has run.
  auto shown = std::make_shared<Shown>();
  // The captured references need this to run before the function returns.
  thread.onGuiThread([&] {
    auto* progress = new QProgressDialog(toQString("正在复制 "_text + from), QString(), 0, files, owner);
    // Closing deletes the dialog and its bar; the QPointers then turn null, which later updates
    // test for.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->setWindowTitle(QStringLiteral("复制"));
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setCancelButton(nullptr);
    auto* bar = new QProgressBar(progress);
    bar->setRange(0, files);
    bar->setValue(0);
    progress->setBar(bar);
    progress->show();
    *shown = {progress, bar};
  });
  int count = 0;
  copyCounting(source, toFsPath(to), count, [&](int done) {
    thread.postLatest([shown, done] {
      if (shown->bar) shown->bar->setValue(done);
    });
  });
  thread.onGuiThread([shown] {
    // Skipped folders or a source that changed can leave the count short of the maximum.
    if (shown->bar) shown->bar->setValue(shown->bar->maximum());
    if (shown->dialog) shown->dialog->close();
  });
}

// The state is held by reference and must outlive the window; the path is copied.
PackWindow::PackWindow(QWidget* owner, const AppState& state, const Text& packagePath)
    : PipelineWindow(owner, "Mtz封包"_text, packPhaseShares()), state_(state), packagePath_(packagePath) {
  wireCommands(*this);
}

void PackWindow::runPack() {
  PackContext context;
  reportTo(context);
  // The copy runs on the work's thread; the GUI thread only shows how far it is.
  context.copyFolder = [&thread = thread(), owner = static_cast<QWidget*>(this)](const Text& from, const Text& to) {
    copyFolderWithProgress(thread, owner, from, to);
  };
  // Packing only reads the state; the copy keeps the GUI thread's record its own.
  auto state = std::make_shared<const AppState>(state_);
  // Written by the worker and read by the finish callback; both lambdas share ownership.
  auto outcome = std::make_shared<PackOutcome>();
  // The pipeline and path are copied in, so changing the members later does not affect running
  // work.
  startWork([pipeline = pipeline, path = packagePath_, context, state, outcome] {
              *outcome = pipeline(path, *state, context);
            },
            [this, outcome] {
              if (closedAsAsked()) return;
              // Where the package went and how large it came out.
              if (outcome->done())
                showPipelineStatus(标签状态, finishedPackStatus(packagePath_));
              else if (cancelRequested() && 标签状态->text() == QStringLiteral("正在取消…"))
                showPipelineStatus(标签状态, "已取消"_text);  // it ended before it could stop
              // Reached after success, failure and cancelling alike; a failure keeps the status
              // text already there.
              按钮关闭->show();
            });
}

}  // namespace quillora
