/*
 * Shows a report in the status pane and clears it later, with the pane as the timer's context, so
 * nothing runs once the pane is destroyed.
 */
#include "shell/window_services_qt.h"

#include <QLabel>
#include <QTimer>

#include "shell/qt_text_qt.h"

namespace quillora {

void showPassingStatus(const WindowServices& shell, const Text& text) {
  QLabel* pane = shell.statusPane;
  const QString shown = toQString(text);
  pane->setText(shown);
  QTimer::singleShot(kPassingStatusMilliseconds, pane, [pane, shown] {
    if (pane->text() == shown) pane->clear();  // unless something said more since
  });
}

}  // namespace quillora
