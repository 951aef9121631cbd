#include "package/pack_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>

#include "app/main_window.h"
#include "app/qt_text_qt.h"
#include "package/pack.h"
#include "package/package_window_frame_qt.h"
#include "project/encoding.h"
#include "project/file_system.h"

namespace quillora {

namespace {

int countFiles(const FsPath& folder) {
  int count = 0;
  for (const ListedEntry& entry : listFolder(folder)) {
    if (entry.kind == EntryKind::File) ++count;
    else if (entry.kind == EntryKind::Folder) count += countFiles(joinFsPath(folder, entry.name));
  }
  return count;
}

void copyWithProgress(const FsPath& from, const FsPath& to, QProgressDialog& progress) {
  if (!makeFolder(to) && !isFolder(to)) return;
  for (const ListedEntry& entry : listFolder(from)) {
    const FsPath source = joinFsPath(from, entry.name);
    const FsPath target = joinFsPath(to, entry.name);
    if (entry.kind == EntryKind::Folder) {
      copyWithProgress(source, target, progress);
    } else if (entry.kind == EntryKind::File) {
      copyFile(source, target);
      progress.setValue(progress.value() + 1);
      QCoreApplication::processEvents();
    }
  }
}

}  // namespace

void copyFolderWithProgress(QWidget* owner, const Text& from, const Text& to) {
  const FsPath source = toFsPath(from);
  if (!isFolder(source)) return;
  QProgressDialog progress(toQString("正在复制 "_text + from), QString(), 0, countFiles(source), owner);
  progress.setWindowTitle(QStringLiteral("复制"));
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setCancelButton(nullptr);
  progress.setMinimumDuration(0);
  progress.setValue(0);
  copyWithProgress(source, toFsPath(to), progress);
  progress.setValue(progress.maximum());
}

PackWindow::PackWindow(MainWindow& mainWindow, const Text& packagePath)
    : QDialog(&mainWindow), mainWindow_(mainWindow), packagePath_(packagePath), thread_(*this) {
  buildPipelineFrame(*this, "Mtz封包"_text, 标签状态, 按钮关闭);
  wireCommands(*this);
}

PackWindow::~PackWindow() = default;

void PackWindow::runPack() {
  PackContext context;
  context.setStatus = [this](const Text& status) {
    // Waited for, so every step stays on the label at least until the next one.
    thread_.onGuiThread([this, status] { showPipelineStatus(标签状态, status); });
  };
  // The progress dialog is a control like any other: the copy runs where it is.
  context.copyFolder = [this](const Text& from, const Text& to) {
    thread_.onGuiThread([this, from, to] { copyFolderWithProgress(this, from, to); });
  };
  // Packing only reads the state; the copy keeps the GUI thread's record its own.
  auto state = std::make_shared<const AppState>(mainWindow_.state);
  thread_.start([this, context, state] { pipeline(packagePath_, *state, context); },
                [this] {
                  finished_ = true;
                  按钮关闭->show();
                });
}

}  // namespace quillora
