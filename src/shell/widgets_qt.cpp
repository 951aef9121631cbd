/*
 * Adds behaviour to stock Qt widgets mostly by event filters, so that forms need no subclass for
 * each control. Each filter is a child of the widget it watches and goes when that widget goes;
 * the actions run synchronously inside event delivery, except the one for the first paint, which
 * is posted. Typing limits work through a validator that compares the new text with the last one
 * reported. The remaining functions compute sizes and build the controls and scrolling areas of
 * the forms.
 */
#include "shell/widgets_qt.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <vector>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace quillora {

void DoubleClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  emit doubleClicked();
}

namespace {

// isDigit also accepts the digits of other scripts, hence the check for ASCII. Only the character
// counts, not its place, so "1-2" passes.
bool allowedInFilter(QChar c) { return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('-'); }

// Code points, so a character outside the basic plane counts once.
int characterCount(QStringView text) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    ++count;
  }
  return count;
}

// The first `characters` code points of the text.
QString leadingCharacters(const QString& text, int characters) {
  // Counts UTF-16 units while taken counts code points, so the cut never splits a surrogate pair.
  qsizetype i = 0;
  for (int taken = 0; i < text.size() && taken < characters; ++taken)
    i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
  return text.left(i);
}

// Rewrites the changed text in place instead of only judging it, so that a paste is trimmed rather
// than refused as a whole. The edit is its parent and deletes it.
class TypingValidator : public QValidator {
 public:
  TypingValidator(QLineEdit* edit, int limit, bool digitsOnly)
      : QValidator(edit), edit_(edit), limit_(limit), digitsOnly_(digitsOnly) {
    // The edit holds the changed text while it asks; the text before the
    // change is the last one it reported.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }

  State validate(QString& input, int& cursor) const override {
    // Setting the text clears the edit's undo history before it asks; typing
    // and pasting always leave a step to undo. Text the program sets passes.
    if (!edit_->isUndoAvailable()) return Acceptable;
    const QString& before = before_;
    // What the user put in is what lies between the parts both texts share.
    qsizetype head = 0;
    while (head < before.size() && head < input.size() && before[head] == input[head]) ++head;
    // The two texts may share a high surrogate and differ in the low one; the pair then belongs to
    // the changed part as a whole.
    if (head > 0 && input[head - 1].isHighSurrogate()) --head;
    qsizetype tail = 0;
    // Bounded by what head left over, so the shared parts never overlap: from "aa" to "aaa" head
    // is 2, tail is 0 and one "a" is inserted.
    while (tail < before.size() - head && tail < input.size() - head &&
           before[before.size() - 1 - tail] == input[input.size() - 1 - tail])
      ++tail;
    if (tail > 0 && input[input.size() - tail].isLowSurrogate()) --tail;
    const QString removed = before.mid(head, before.size() - head - tail);
    QString inserted = input.mid(head, input.size() - head - tail);
    if (digitsOnly_) inserted.removeIf([](QChar c) { return !allowedInFilter(c); });
    // With a limit of 5, pasting "XYZ" into the middle of "abcd" keeps 4 characters and leaves
    // room for 1, giving "abXcd". With a limit of 3, pasting it over the "cd" of a loaded "abcdef"
    // has room for the 2 removed, giving "abXYef".
    const int kept = characterCount(QStringView(input).left(head)) + characterCount(QStringView(input).right(tail));
    // Never longer than the limit, unless no longer than before.
    const int room = std::max(limit_ - kept, characterCount(removed));
    inserted = leadingCharacters(inserted, std::max(room, 0));
    // Invalid makes the edit put the former text back. When a selection was replaced by characters
    // that are all filtered out, removed is not empty and the change goes through as a deletion.
    if (inserted.isEmpty() && removed.isEmpty()) return input == before ? Acceptable : Invalid;  // nothing fits
    input = input.left(head) + inserted + input.right(tail);
    cursor = static_cast<int>(head + inserted.size());
    return Acceptable;
  }

 private:
  QLineEdit* edit_;
  QString before_;
  int limit_;
  bool digitsOnly_;
};

// Runs an action on each event of the given types, and lets the event go on.
class EventActionFilter : public QObject {
 public:
  EventActionFilter(QObject* parent, std::initializer_list<QEvent::Type> types, std::function<void()> action)
      : QObject(parent), types_(types), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (std::find(types_.begin(), types_.end(), event->type()) != types_.end()) action_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::vector<QEvent::Type> types_;
  std::function<void()> action_;
};

class KeyFilter : public QObject {
 public:
  KeyFilter(QObject* parent, std::initializer_list<int> keys, std::function<void()> action)
      : QObject(parent), keys_(keys), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of triggering a
    // shortcut bound to it. The action waits for that KeyPress, or it would run twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Keys of the numeric pad carry KeypadModifier, which does not count as a modifier here.
      const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
      if (plain && std::find(keys_.begin(), keys_.end(), key->key()) != keys_.end()) {
        key->accept();
        if (event->type() == QEvent::KeyPress) action_();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::vector<int> keys_;
  std::function<void()> action_;
};

class ClosedWheelFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast is unchecked, so this filter may be installed on combo boxes only. With the list
    // open the wheel passes through.
    if (event->type() == QEvent::Wheel && !static_cast<QComboBox*>(watched)->view()->isVisible()) return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void onKeys(QWidget* widget, std::initializer_list<int> keys, std::function<void()> action) {
  widget->installEventFilter(new KeyFilter(widget, keys, std::move(action)));
}

void ignoreWheelWhileClosed(QComboBox* box) { box->installEventFilter(new ClosedWheelFilter(box)); }

int formTopInTabControl(const QWidget* page) {
  // Climbs to the nearest tab control, since a page's direct parent is the stack inside it.
  // Outside a tab control the result is 0.
  for (const QWidget* up = page->parentWidget(); up; up = up->parentWidget())
    if (const auto* tabs = qobject_cast<const QTabWidget*>(up)) return page->mapTo(tabs, QPoint(0, 0)).y();
  return 0;
}

void fitOuterFrame(QWidget* window, QSize outer) {
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  // Without a frame there is nothing to correct, and the size stays as it is. Otherwise an outer
  // 800 by 600 with a frame taking 16 by 39 leaves 784 by 561 inside.
  if (frame.width() <= 0 && frame.height() <= 0) return;
  const QSize inside = outer - frame;
  if (window->minimumSize() == window->maximumSize()) window->setFixedSize(inside);
  else window->resize(inside);
}

void fitToPageBottom(QWidget* widget, const QWidget* form) {
  // y() counts from the widget's parent, so the widget must be a direct child of the form. A form
  // 400 high and a widget at 100 give a height of 284.
  widget->resize(widget->width(), std::max(0, form->height() - 16 - widget->y()));
}

QWidget* scrollingForm(QWidget* page, QSize minimumSize, std::function<void()> placeForm) {
  auto* area = new QScrollArea(page);
  area->setObjectName(QStringLiteral("滚动区"));
  area->setFrameShape(QFrame::NoFrame);
  // A Tab stop of its own would show no focus; Tab reaches the controls inside.
  area->setFocusPolicy(Qt::NoFocus);
  // The form grows with the viewport but not below its minimum size, and that is when the scroll
  // bars appear.
  area->setWidgetResizable(true);
  auto* form = new QWidget;
  form->setObjectName(QStringLiteral("表单区"));
  form->setMinimumSize(minimumSize);
  area->setWidget(form);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);
  form->installEventFilter(new EventActionFilter(form, {QEvent::Resize, QEvent::Show}, std::move(placeForm)));
  return form;
}

namespace {

class FirstPaintFilter : public QObject {
 public:
  FirstPaintFilter(QWidget* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == parent()) {
      // Removed before anything else, because the action is moved away below and a second paint
      // would post an empty one. The widget is the timer's context, so the action is dropped if
      // the widget is destroyed first.
      watched->removeEventFilter(this);
      // Posted, so that the frame is finished and on the screen first.
      QTimer::singleShot(0, watched, std::move(action_));
      // Deferred, as this object is still running its own eventFilter.
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

void afterFirstPaint(QWidget* widget, std::function<void()> action) {
  widget->installEventFilter(new FirstPaintFilter(widget, std::move(action)));
}

void onDoubleClick(QWidget* widget, std::function<void()> action) {
  widget->installEventFilter(new EventActionFilter(widget, {QEvent::MouseButtonDblClick}, std::move(action)));
}

void limitTyping(QLineEdit* edit, int maxCharacters, bool digitsAndMinusOnly) {
  // The validator limits typing; loaded text stays whole, whatever its length.
  edit->setMaxLength(std::numeric_limits<int>::max());
  // The edit does not take ownership of a validator set on it; the parent passed here does that.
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
