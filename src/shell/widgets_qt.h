#pragma once
// Small control behaviours the forms need and Qt does not offer as such.
#include <QLabel>
#include <functional>
#include <initializer_list>

class QComboBox;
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

// Runs the action when one of the keys is pressed, without modifiers, while
// the widget has the focus; the widget does not see those keys.
void onKeys(QWidget* widget, std::initializer_list<int> keys, std::function<void()> action);

// A wheel over the closed drop-down does nothing (Qt would step its choice).
void ignoreWheelWhileClosed(QComboBox* box);

// How far below the top of its tab control a page begins: the form's places
// count from that top, the page's own coordinates from below the tab bar.
int formTopInTabControl(const QWidget* page);

// Sizes a shown top-level window so that its outer frame, where a window
// manager draws one, is the given size; a fixed-size window stays fixed.
void fitOuterFrame(QWidget* window, QSize outer);

// Runs the action once, on the turn of the event loop after the widget's first
// paint: for work that the first frame does not show.
void afterFirstPaint(QWidget* widget, std::function<void()> action);

// The widget's height such that it ends 16 pixels above the bottom edge of the
// form that holds it.
void fitToPageBottom(QWidget* widget, const QWidget* form);

// The area of a page that holds its controls: it fills the page, and when the
// page is smaller than minimumSize it scrolls, so every control stays within
// reach. `placeForm` runs whenever its size changes.
QWidget* scrollingForm(QWidget* page, QSize minimumSize, std::function<void()> placeForm);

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

// A typing limit, in characters (code points), and an optional digits-and-minus
// filter that act only on what the user types or pastes: a paste is cut to what
// fits, text the program sets is neither cut nor filtered whatever its length,
// and deleting from an over-long loaded value still works.
void limitTyping(QLineEdit* edit, int maxCharacters, bool digitsAndMinusOnly);

}  // namespace quillora
