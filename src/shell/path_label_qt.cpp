/*
 * Takes over the painting and the tooltip of a QLabel through an event filter, leaving the label's
 * text untouched. The cut text is worked out anew at each paint and tooltip from the label's
 * present width, so a resize needs no handling and there is no stored state to go stale. Painting
 * and tooltip both rely on shownLabelText, so they agree on whether the text is cut.
 */
#include "shell/path_label_qt.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace quillora {
namespace {

class MiddleElision : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* label = static_cast<QLabel*>(watched);
    if (event->type() == QEvent::Paint) {
      QPainter painter(label);
      const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
      label->style()->drawItemText(&painter, room, QStyle::visualAlignment(label->layoutDirection(), label->alignment()),
                                   label->palette(), label->isEnabled(), shownLabelText(label), label->foregroundRole());
      // Stops the label's own painting, which would draw the whole text over the cut one.
      return true;
    }
    if (event->type() == QEvent::ToolTip) {
      const QString tip = cutLabelToolTip(label);
      // A tooltip of its own (set by the program) wins over the whole path.
      const QString shown = label->toolTip().isEmpty() ? tip : label->toolTip();
      if (shown.isEmpty()) QToolTip::hideText();
      else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shown, label);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Has to match the width of the rectangle painted into: a contents width of 200 with a margin of 4
// leaves 192.
int textRoom(const QLabel* label) { return label->contentsRect().width() - 2 * label->margin(); }

}  // namespace

void elideInMiddle(QLabel* label) {
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(false);
  // The label is the filter's parent and deletes it.
  label->installEventFilter(new MiddleElision(label));
}

QString shownLabelText(const QLabel* label) {
  return label->fontMetrics().elidedText(label->text(), Qt::ElideMiddle, textRoom(label));
}

QString cutLabelToolTip(const QLabel* label) {
  return shownLabelText(label) == label->text() ? QString() : label->text();
}

}  // namespace quillora
