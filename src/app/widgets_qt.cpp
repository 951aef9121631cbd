/*
 * Adds double-click actions and typing limits to Qt controls, and makes the labels, buttons and
 * edit boxes that forms are built from. The helpers hang on the control as child objects, so they
 * live exactly as long as it does. The typing limit compares each changed text with the one before
 * it, and refuses only changes that make things worse.
 */
#include "app/widgets_qt.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace quillora {

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

namespace {

// Judges a change against the text before it, not by the new text alone. before_ starts empty and
// follows textChanged, so the validator should be attached before text is loaded.
class TypingValidator : public QValidator {
 public:
  TypingValidator(QLineEdit* edit, int limit, bool digitsOnly)
      : QValidator(edit), limit_(limit), digitsOnly_(digitsOnly) {
    // The edit holds the changed text while it asks; the text before the
    // change is the last one it reported.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }

  State validate(QString& input, int&) const override {
    const QString& before = before_;
    // With a limit of 5 and a loaded text of 8 characters, deleting one gives 7, which is over 5
    // but not longer than before, so it passes; typing a ninth is refused.
    if (input.length() > limit_ && input.length() > before.length()) return Invalid;
    // A loaded "a1" may stay or shrink, but typing "b" raises the count from 1 to 2 and is
    // refused.
    if (digitsOnly_ && forbiddenCount(input) > forbiddenCount(before)) return Invalid;
    return Acceptable;
  }

 private:
  // Digits of other scripts count as forbidden too: isDigit accepts them, the test for below 128
  // does not.
  static int forbiddenCount(const QString& text) {
    int count = 0;
    for (QChar c : text)
      if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-')) ++count;
    return count;
  }

  QString before_;
  int limit_;
  bool digitsOnly_;
};

class DoubleClickFilter : public QObject {
 public:
  DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) action_();
    // The base class returns false, so the widget still gets the double-click after the action has
    // run.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

// Each call adds a filter, so two calls on one widget run both actions.
void onDoubleClick(QWidget* widget, std::function<void()> action) {
  widget->installEventFilter(new DoubleClickFilter(widget, std::move(action)));
}

void limitTyping(QLineEdit* edit, int maxCharacters, bool digitsAndMinusOnly) {
  // 32767 is Qt's own default length; a smaller value would cut text that the program sets.
  edit->setMaxLength(32767);  // the validator limits typing; loaded text stays whole
  edit->setValidator(new TypingValidator(edit, maxCharacters, digitsAndMinusOnly));
}

QLabel* formLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  return placed(new QLabel(QString::fromUtf8(text), parent), name, x, y, w, h);
}

QPushButton* formButton(QWidget* parent, const char* name, const char* text, int x, int y) {
  return placed(new QPushButton(QString::fromUtf8(text), parent), name, x, y, 64, 24);
}

QLineEdit* formEditBox(QWidget* parent, const char* name, int x, int y, int limit, bool digitsOnly) {
  QLineEdit* edit = placed(new QLineEdit(parent), name, x, y, 192, 20);
  limitTyping(edit, limit, digitsOnly);
  return edit;
}

}  // namespace quillora
