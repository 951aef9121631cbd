/*
 * Builds a fixed-size form of hand-placed controls and carries text between it and a StyleEntry.
 * The dialog judges no value itself: clicks and edits leave as signals, and the answers come back
 * through showSwatch, showValueWarning and showPicture. Text set from code passes through the same
 * change signals as typing, so hints wired to them follow both. A change of warning also shifts
 * the lower controls, because the form has no layout to do it.
 */
#include "styles/entry_window.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "styles/style_page.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/style_value_kinds.h"

namespace quillora {
namespace {

// Typed text is taken as it stands: no completion, no case change, no new items.
QComboBox* typedChoice(QWidget* parent, const char* name, int y, const QStringList& items) {
  QComboBox* box = placed(new QComboBox(parent), name, 72, y, 184, 20);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  // This has to follow setEditable: a combo box without a line edit ignores setCompleter.
  box->setCompleter(nullptr);
  box->addItems(items);
  // Adding items to an empty combo box selects the first one, so the selection and the text are
  // both reset to start blank.
  box->setCurrentIndex(-1);
  box->clearEditText();
  return box;
}

}  // namespace

EntryWindow::EntryWindow(StylePage& stylePage, WindowServices& services)
    : QDialog(stylePage.window(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      page(stylePage),
      shell(services) {
  setObjectName(QStringLiteral("EntryWindow"));
  setFixedSize(271, 203);
  标签1 = placed(new QLabel(QStringLiteral("条目名称："), this), "标签1", 8, 10, 64, 16);
  编辑框条目名称 = placed(new QLineEdit(this), "编辑框条目名称", 72, 8, 184, 20);
  标签2 = placed(new QLabel(QStringLiteral("条目类型："), this), "标签2", 8, 42, 64, 16);
  QStringList kinds;
  // A string_view need not end in a zero byte, so its length is passed along.
  for (std::string_view kind : dialogKindNames())
    kinds << QString::fromLatin1(kind.data(), static_cast<qsizetype>(kind.size()));
  组合框条目类型 = typedChoice(this, "组合框条目类型", 40, kinds);
  标签3 = placed(new QLabel(QStringLiteral("条 目 值："), this), "标签3", 8, 74, 64, 16);
  编辑框条目值 = placed(new QLineEdit(this), "编辑框条目值", 72, 72, 184, 20);
  标签4 = placed(new QLabel(QStringLiteral("作用范围："), this), "标签4", 8, 104, 64, 16);
  组合框作用范围 = typedChoice(this, "组合框作用范围", 104, {"android", "miui"});
  外形框1 = placed(new QFrame(this), "外形框1", 8, 136, 248, 8);
  外形框1->setFrameShape(QFrame::HLine);
  外形框1->setFrameShadow(QFrame::Sunken);
  按钮确定 = placed(new QPushButton(QStringLiteral("确定"), this), "按钮确定", 56, 144, 64, 24);
  按钮取消 = placed(new QPushButton(QStringLiteral("取消"), this), "按钮取消", 152, 144, 64, 24);
  // In the room the form leaves: the swatch inside the value box, the warning
  // in the gap below it, the picture left of the OK button.
  动作选择颜色 = 编辑框条目值->addAction(QIcon(), QLineEdit::TrailingPosition);
  动作选择颜色->setObjectName(QStringLiteral("动作选择颜色"));
  动作选择颜色->setToolTip(QStringLiteral("选择颜色"));
  动作选择颜色->setVisible(false);
  // The value box ends at 72 + 20 = 92 and the scope row starts at 104, which leaves 12 pixels:
  // one line of the small font set below.
  标签值警告 = placed(new QLabel(this), "标签值警告", 72, 92, 192, 12);
  标签值警告->setWordWrap(true);
  标签值警告->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont small = 标签值警告->font();
  small.setPixelSize(11);
  标签值警告->setFont(small);
  标签值警告->setStyleSheet(QStringLiteral("color: #b00000"));
  标签值警告->hide();
  标签图片 = placed(new QLabel(this), "标签图片", 8, 150, 44, 44);
  标签图片->setAlignment(Qt::AlignCenter);
  标签图片->hide();
  // Return anywhere in the dialog is 确定, Escape is 取消.
  按钮确定->setAutoDefault(false);
  // Push buttons in a dialog are auto-default unless told otherwise, and such a button takes
  // Return while it has the focus; with the focus on 取消, Return would then cancel.
  按钮取消->setAutoDefault(false);
  按钮确定->setDefault(true);
  // 确定 only emits a signal and leaves the dialog open, so whoever handles it can refuse the entry;
  // 取消 closes at once.
  connect(按钮确定, &QPushButton::clicked, this, &EntryWindow::commitRequested);
  connect(按钮取消, &QPushButton::clicked, this, &QDialog::reject);
  connect(动作选择颜色, &QAction::triggered, this, &EntryWindow::colourRequested);
  connect(组合框条目类型, &QComboBox::currentTextChanged, this, &EntryWindow::typingChanged);
  connect(编辑框条目值, &QLineEdit::textChanged, this, &EntryWindow::typingChanged);
  wireCommands(*this);
}

// Kind is set before value, so a listener to typingChanged can run in between and see the new kind
// beside the previous value.
void EntryWindow::showEntry(const StyleEntry& entry) {
  编辑框条目名称->setText(toQString(entry.name));
  组合框条目类型->setEditText(toQString(entry.kind));
  编辑框条目值->setText(toQString(entry.value));
  组合框作用范围->setEditText(toQString(entry.scope));
}

StyleEntry EntryWindow::typedEntry() const {
  return StyleEntry{fromQString(编辑框条目名称->text()), fromQString(组合框条目类型->currentText()),
                    fromQString(编辑框条目值->text()), fromQString(组合框作用范围->currentText())};
}

void EntryWindow::focusBox(Box box) {
  // The order must match the enumerators of Box, whose numbers index this array; the scope box has
  // none.
  QWidget* boxes[] = {编辑框条目名称, 组合框条目类型, 编辑框条目值};
  boxes[static_cast<int>(box)]->setFocus();
}

void EntryWindow::setValueText(const Text& value) { 编辑框条目值->setText(toQString(value)); }

void EntryWindow::showSwatch(bool shown, const QIcon& icon) {
  动作选择颜色->setVisible(shown);
  if (shown) 动作选择颜色->setIcon(icon);
}

void EntryWindow::showValueWarning(const QString& text) {
  QLabel* line = 标签值警告;
  if (text.isEmpty()) {
    line->clear();
    line->setToolTip(QString());
    line->hide();
  } else {
    line->setText(text);
    line->setToolTip(text);
    line->show();
  }
  // Called after the label is shown or hidden, since the room is worked out from its visibility
  // and text.
  makeRoomForValueHint();
}

int EntryWindow::pictureSide() const { return 标签图片->width(); }

void EntryWindow::showPicture(const QPixmap& picture, const QString& toolTip) {
  QLabel* label = 标签图片;
  if (picture.isNull()) {
    label->clear();
    label->hide();
    return;
  }
  label->setPixmap(picture);
  label->setToolTip(toolTip);
  label->show();
}

// Positions are computed from the constructor's numbers, not from where the controls stand, so
// repeated calls don't add up; a number changed there must change here too. For a warning 26
// pixels high, below is 14: the scope row moves to 118 and the dialog becomes 217 high.
void EntryWindow::makeRoomForValueHint() {
  QLabel* hint = 标签值警告;
  // isVisibleTo also answers true while the dialog itself is not yet open, so a warning set before
  // opening gets its room.
  const int needed = hint->isVisibleTo(this) ? hint->heightForWidth(hint->width()) : 0;
  const int below = std::max(0, needed - 12);
  hint->resize(hint->width(), 12 + below);
  标签4->move(8, 104 + below);
  组合框作用范围->move(72, 104 + below);
  外形框1->move(8, 136 + below);
  按钮确定->move(56, 144 + below);
  按钮取消->move(152, 144 + below);
  标签图片->move(8, 150 + below);
  setFixedSize(271, 203 + below);
}

}  // namespace quillora
