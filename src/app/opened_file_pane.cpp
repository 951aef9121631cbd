/*
 * Opens packages and projects that arrive as paths. An event filter on the main window judges a
 * drag while it hovers and again when it is dropped, then queues the path for openPathInWindow(),
 * which classifies it afresh and starts the unpacking or the opening. Paths from elsewhere can
 * call that function directly and get an error box where a drag would just be refused.
 */
#include "app/opened_file_pane.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <optional>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/opened_path.h"
#include "app/package_commands.h"
#include "app/unsaved_edits_commands.h"
#include "package/unpack_window.h"
#include "project/encoding.h"
#include "project/paths.h"

namespace quillora {

namespace {

// The one local file or folder a drag carries, or nothing.
std::optional<OpenedPath> droppedPath(const QMimeData* data) {
  // Two files dragged together are refused outright rather than the first being picked.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return std::nullopt;
  // The URL's path bytes, exactly as the file system names the file.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
  OpenedPath opened = classifyOpenedPath(absolutePath(fromFsName(FsPath(bytes.toStdString()))));
  if (opened.kind != OpenedKind::Package && opened.kind != OpenedKind::Project) return std::nullopt;
  return opened;
}

class FileDropFilter : public QObject {
 public:
  // The window is the filter's parent and deletes it, so the reference does not outlive the
  // window.
  FileDropFilter(MainWindow& window) : QObject(&window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &window_) return false;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
        // both.
        auto* drag = static_cast<QDropEvent*>(event);
        if (takesDrops() && droppedPath(drag->mimeData())) drag->acceptProposedAction();
        else drag->ignore();
        // Returning true ends the handling here, so the window's own drag handlers do not alter
        // the answer.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Checked again, since the file or the window's readiness may have changed since the last
        // move.
        const std::optional<OpenedPath> opened = takesDrops() ? droppedPath(drop->mimeData()) : std::nullopt;
        if (!opened) {
          drop->ignore();
          return true;
        }
        drop->acceptProposedAction();
        // After the drag has ended: the unpack window then opens over a window
        // that the desktop no longer holds in a drag.
        const Text path = opened->path;
        QTimer::singleShot(0, &window_, [this, path] { openPathInWindow(window_, path); });
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // A disabled window or an active modal dialog means another operation is in progress, and
  // replacing the project beneath it would disturb that.
  bool takesDrops() const { return window_.isEnabled() && !QApplication::activeModalWidget(); }

  MainWindow& window_;
};

}  // namespace

void openPathInWindow(MainWindow& window, const Text& path) {
  const OpenedPath opened = classifyOpenedPath(path);
  switch (opened.kind) {
    case OpenedKind::Package:
      // Asked here for packages alone; openProject() does its own asking, so the project case
      // would otherwise prompt twice.
      if (!settleUnsavedEdits(window, "解包"_text, EditedPages::Both)) return;
      makeUnpackWindow(window, opened.path)->show();
      break;
    case OpenedKind::Project:
      openProject(window, opened.path);
      break;
    case OpenedKind::Missing:
      window.dialogs.error("打开"_text, "找不到文件或目录："_text + path);
      break;
    case OpenedKind::Unsupported:
      window.dialogs.error("打开"_text, "只能打开.mtz主题包、description.xml或工程目录："_text + path);
      break;
  }
}

void acceptFileDrops(MainWindow& window) {
  // Without this Qt does not deliver drag events to the window, and the filter would have nothing
  // to see.
  window.setAcceptDrops(true);
  window.installEventFilter(new FileDropFilter(window));
}

}  // namespace quillora
