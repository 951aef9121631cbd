#pragma once
// Small control behaviours the forms need and Qt does not offer as such.
#include <QLabel>
#include <functional>

class QLineEdit;
class QPushButton;

namespace quillora {

class DoubleClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Runs the action on every double-click inside the widget, wherever it lands.
void onDoubleClick(QWidget* widget, std::function<void()> action);

// A control of a form: its name (as objectName too) and its place in its container.
template <typename Widget>
Widget* placed(Widget* widget, const char* name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// The kinds of control the forms place most: a label with its text (UTF-8), a
// 64 by 24 button, and a 192 by 20 edit box with its typing limit.
QLabel* formLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h);
QPushButton* formButton(QWidget* parent, const char* name, const char* text, int x, int y);
QLineEdit* formEditBox(QWidget* parent, const char* name, int x, int y, int limit, bool digitsOnly);

// A typing limit and an optional digits-and-minus filter that act only on what
// the user types or pastes: text the program sets is neither cut nor filtered,
// and deleting from an over-long loaded value still works.
void limitTyping(QLineEdit* edit, int maxCharacters, bool digitsAndMinusOnly);

}  // namespace quillora
