#include "package/package_window_frame_qt.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/qt_text_qt.h"

namespace quillora {

void buildPipelineFrame(QDialog& window, const Text& caption, QLabel*& status, QPushButton*& close) {
  window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  window.setWindowTitle(toQString(caption));
  window.setFixedSize(357, 78);
  window.setWindowModality(Qt::ApplicationModal);
  window.setAttribute(Qt::WA_DeleteOnClose);

  status = new QLabel(&window);
  status->setObjectName(QStringLiteral("标签状态"));
  status->setGeometry(16, 31, 280, 16);

  close = new QPushButton(QStringLiteral("关闭"), &window);
  close->setObjectName(QStringLiteral("按钮关闭"));
  close->setGeometry(300, 27, 49, 24);
  close->setAutoDefault(false);
  close->hide();

  QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->geometry();
    window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
  }
}

void showPipelineStatus(QLabel* status, const Text& text) {
  status->setText(toQString(text));
  QCoreApplication::processEvents();
}

}  // namespace quillora
