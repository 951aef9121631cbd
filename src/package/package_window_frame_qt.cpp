#include "package/package_window_frame_qt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "shell/path_label_qt.h"
#include "shell/qt_text_qt.h"

namespace quillora {
namespace {

class FocusWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* button = static_cast<QPushButton*>(watched);
      button->setDefault(true);
      button->setFocus();
    }
    return QObject::eventFilter(watched, event);
  }
};

void buildPipelineFrame(QDialog& window, const Text& caption, QLabel*& status, QPushButton*& close) {
  window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setWindowTitle(toQString(caption));
  window.setFixedSize(357, 78);
  window.setWindowModality(Qt::ApplicationModal);
  window.setAttribute(Qt::WA_DeleteOnClose);

  status = new QLabel(&window);
  status->setObjectName(QStringLiteral("标签状态"));
  status->setGeometry(16, 31, 280, 16);
  elideInMiddle(status);  // paths of packages and projects are long

  close = new QPushButton(QStringLiteral("关闭"), &window);
  close->setObjectName(QStringLiteral("按钮关闭"));
  close->setGeometry(300, 27, 49, 24);
  close->setAutoDefault(false);
  close->hide();
  // Once the work has ended the button appears and takes the focus: Return closes.
  close->installEventFilter(new FocusWhenShown(close));

  QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
  }
}

// The progress bar under the status label: empty and busy-free until the
// pipeline reports its first count.
QProgressBar* addPipelineProgress(QDialog& window) {
  auto* bar = new QProgressBar(&window);
  bar->setObjectName(QStringLiteral("进度条状态"));
  bar->setGeometry(16, 52, 280, 12);
  bar->setTextVisible(false);
  bar->setRange(0, 1);
  bar->setValue(0);
  return bar;
}

// Shows done of total; a total of 0 is a step with nothing to count.
void showPipelineProgress(QProgressBar* bar, std::uint64_t done, std::uint64_t total) {
  // The bar counts in int: large byte counts are scaled down to thousandths.
  constexpr int kSteps = 1000;
  if (total == 0) {
    bar->setRange(0, 1);
    bar->setValue(1);
    return;
  }
  bar->setRange(0, kSteps);
  bar->setValue(static_cast<int>(std::min<std::uint64_t>(done, total) * kSteps / total));
}

// The 取消 button where 关闭 appears once the work has ended: pressed, it sets
// the flag the work's cancelRequested reads and says it is stopping.
QPushButton* addPipelineCancel(QDialog& window, std::atomic<bool>& requested, QLabel* status) {
  auto* cancel = new QPushButton(QStringLiteral("取消"), &window);
  cancel->setObjectName(QStringLiteral("按钮取消"));
  cancel->setGeometry(300, 27, 49, 24);
  // Return does not stop the work by accident: Escape and a click do.
  cancel->setAutoDefault(false);
  QObject::connect(cancel, &QPushButton::clicked, &window, [cancel, &requested, status] {
    requested = true;
    cancel->setEnabled(false);
    // The work stops at its next safe point; until then the label says so.
    status->setText(QStringLiteral("正在取消…"));
  });
  return cancel;
}

class PipelineGuard : public QObject {
 public:
  PipelineGuard(QDialog& window, std::function<void()> startWork, std::function<void(bool)> cancelWork,
                const bool& finished)
      : QObject(&window),
        window_(window),
        startWork_(std::move(startWork)),
        cancelWork_(std::move(cancelWork)),
        finished_(finished) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::WindowActivate:
        if (!started_) {
          started_ = true;
          QTimer::singleShot(0, &window_, startWork_);
        }
        break;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
        if (started_ && !finished_) cancelWork_(false);
        return true;
      case QEvent::Close:
        // Half-done work is never left behind: closing stops it first.
        if (!finished_) {
          if (started_) cancelWork_(true);
          event->ignore();
          return true;
        }
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QDialog& window_;
  std::function<void()> startWork_;
  std::function<void(bool)> cancelWork_;
  const bool& finished_;
  bool started_ = false;
};

}  // namespace

void guardPipelineWindow(QDialog& window, std::function<void()> startWork,
                         std::function<void(bool thenClose)> cancelWork, const bool& finished) {
  window.installEventFilter(new PipelineGuard(window, std::move(startWork), std::move(cancelWork), finished));
}

void showPipelineStatus(QLabel* status, const Text& text) { status->setText(toQString(text)); }

PipelineWindow::PipelineWindow(QWidget* owner, const Text& caption, std::vector<double> phaseShares)
    : QDialog(owner), progress_(std::move(phaseShares)), thread_(*this) {
  buildPipelineFrame(*this, caption, 标签状态, 按钮关闭);
  进度条状态 = addPipelineProgress(*this);
  按钮取消 = addPipelineCancel(*this, cancelRequested_, 标签状态);
  connect(按钮关闭, &QPushButton::clicked, this, &QWidget::close);
}

// Going away mid-run stops the work rather than waiting for all of it.
PipelineWindow::~PipelineWindow() { cancelRequested_ = true; }

// Asked as the button asks it, and once.
void PipelineWindow::cancelWork(bool thenClose) {
  if (finished_) return;
  closeWhenFinished_ = closeWhenFinished_ || thenClose;
  if (按钮取消->isEnabled()) 按钮取消->click();
}

std::function<void(std::uint64_t, std::uint64_t)> PipelineWindow::progressReport() {
  // Counts come much faster than the window draws: only the latest is shown.
  return [this](std::uint64_t done, std::uint64_t total) {
    // Mapped where it is counted, so no phase's end is lost to a dropped post.
    const int shown = progress_.report(done, total);
    thread_.postLatest([this, shown] { showPipelineProgress(进度条状态, shown, RunProgress::kWhole); });
  };
}

std::function<void(const Text&)> PipelineWindow::statusReport() {
  // Waited for, so every step stays on the label at least until the next one.
  return [this](const Text& status) {
    thread_.onGuiThread([this, status] { showPipelineStatus(标签状态, status); });
  };
}

void PipelineWindow::startWork(std::function<void()> work, std::function<void()> finished) {
  thread_.start(std::move(work), [this, finished = std::move(finished)] {
    finished_ = true;
    按钮取消->hide();
    finished();
  });
}

bool PipelineWindow::closedAsAsked() {
  if (!closeWhenFinished_) return false;
  close();
  return true;
}

}  // namespace quillora
