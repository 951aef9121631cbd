#pragma once
// The entry dialog: one entry's name, kind, value and scope. A new one is made
// for every opening; its caption and editedRow are set by the opener.
#include <QDialog>
#include <QIcon>

#include "styles/style_values.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPixmap;
class QPushButton;

namespace quillora {

class StylePage;
struct WindowServices;

class EntryWindow : public QDialog {
  Q_OBJECT

 public:
  // The dialog edits the page's rows; it stands over the page's window.
  EntryWindow(StylePage& page, WindowServices& shell);

  StylePage& page;
  WindowServices& shell;
  int editedRow = -1;  // the row being edited, -1 while adding

  // The four boxes: shown from an entry, and read back as typed (nothing is
  // trimmed, the kind keeps its case).
  void showEntry(const StyleEntry& entry);
  StyleEntry typedEntry() const;
  enum class Box { Name, Kind, Value };
  void focusBox(Box box);
  void setValueText(const Text& value);

  // Helpers around the value box, none of which blocks anything: a swatch at
  // the box's end that picks a colour (kind color only), a warning line under
  // the box while the value does not suit its kind, and the picture a drawable
  // value names, beside the buttons.
  void showSwatch(bool shown, const QIcon& icon = QIcon());
  // Empty: no warning. A warning too long for one line wraps onto a second:
  // the controls below the value box move down by that line, and the dialog
  // grows with them.
  void showValueWarning(const QString& text);
  int pictureSide() const;
  // A null pixmap hides the picture.
  void showPicture(const QPixmap& picture, const QString& toolTip);

 signals:
  void commitRequested();   // 确定, or Return anywhere
  void colourRequested();   // the swatch
  void typingChanged();     // the kind or the value as typed

 private:
  void makeRoomForValueHint();

  QLabel* 标签1 = nullptr;
  QLineEdit* 编辑框条目名称 = nullptr;
  QLabel* 标签2 = nullptr;
  QComboBox* 组合框条目类型 = nullptr;
  QLabel* 标签3 = nullptr;
  QLineEdit* 编辑框条目值 = nullptr;
  QLabel* 标签4 = nullptr;
  QComboBox* 组合框作用范围 = nullptr;
  QFrame* 外形框1 = nullptr;
  QPushButton* 按钮确定 = nullptr;
  QPushButton* 按钮取消 = nullptr;
  QAction* 动作选择颜色 = nullptr;
  QLabel* 标签值警告 = nullptr;
  QLabel* 标签图片 = nullptr;
};

// The dialog's rows of the command table (app/command_table_commands.cpp),
// bound once its form is built.
void wireCommands(EntryWindow& dialog);

}  // namespace quillora
