#pragma once
// Small control behaviours the forms need and Qt does not offer as such.
#include <QLabel>

class QLineEdit;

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

// A typing limit and an optional digits-and-minus filter that act only on what
// the user types or pastes: text the program sets is neither cut nor filtered,
// and deleting from an over-long loaded value still works.
void limitTyping(QLineEdit* edit, int maxCharacters, bool digitsAndMinusOnly);

}  // namespace quillora
