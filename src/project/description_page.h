#pragma once
// The basic-information page: its form, and the project's description.xml
// loaded into it and saved from it.
#include <QStringList>
#include <QWidget>
#include <functional>

#include "project/description.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quillora {

class DoubleClickLabel;
struct WindowServices;

class DescriptionPage : public QWidget {
  Q_OBJECT
 public:
  explicit DescriptionPage(QWidget* parent = nullptr);

  void setFileText(const Text& text);
  // The five fields and the rest shown, and taken as what the file holds.
  void showDescription(const ThemeDescription& d);
  // The five fields and the rest as shown, over what `d` held.
  void takeDescription(ThemeDescription& d) const;
  // Each field the file needs holds text: false, with the warning shown and
  // that field focused, when one does not.
  bool checkRequired(const std::function<void(const Text& message)>& warn);
  // The width the window's layout gives the file label.
  void fitWidths(int labelWidth);

  // What the last load read beside the five fields (written back by a save),
  // the fields' own bytes, and whether the file was read whole and well-formed.
  ThemeDescription loadedDescription;

  // Whether the fields differ from what was last loaded or saved.
  bool hasUnsavedEdits() const;
  // What the fields hold now is what the file holds.
  void markSaved();

  // A row that holds text needs a locale, and a locale one row: false, with
  // the warning shown and that cell current, when a row does not.
  bool checkLocales(const std::function<void(const Text& message)>& warn);
  // A cell still being typed into hands its text to the table, as leaving it would.
  void commitTyping();

 signals:
  void unsavedChanged();
  void descriptionOpenRequested();
  void saveRequested();
  void reloadRequested();

 private:
  // The designer, the description and the locale rows shown, and taken back:
  // a text still as shown keeps the text it was loaded from.
  void showExtras(const ThemeDescription& d);
  void takeExtras(ThemeDescription& d) const;
  // Appends a row for the first of the usual locales not shown yet, and edits it.
  void addLocaleRow();
  void removeLocaleRow();

  DoubleClickLabel* 标签基本信息 = nullptr;
  QLabel* 标签1 = nullptr;
  QLineEdit* 编辑框主题名称 = nullptr;
  QLabel* 标签2 = nullptr;
  QLineEdit* 编辑框主题作者 = nullptr;
  QLabel* 标签3 = nullptr;
  QLineEdit* 编辑框主题版本 = nullptr;
  QLabel* 标签4 = nullptr;
  QLineEdit* 编辑框系统版本 = nullptr;
  QLabel* 标签6 = nullptr;
  QLineEdit* 编辑框分辨率 = nullptr;
  QPushButton* 按钮保存摘要 = nullptr;
  QPushButton* 按钮刷新摘要 = nullptr;
  QLabel* 标签7 = nullptr;
  QLineEdit* 编辑框设计师 = nullptr;
  QLabel* 标签8 = nullptr;
  QPlainTextEdit* 编辑框主题描述 = nullptr;  // several lines
  QLabel* 标签9 = nullptr;
  // One row per locale: the locale, then its title, author, designer and description.
  QTableWidget* 表格多语言 = nullptr;
  QPushButton* 按钮添加语言 = nullptr;
  QPushButton* 按钮删除语言 = nullptr;
  QWidget* 表单区 = nullptr;  // holds the controls; scrolls when the page is smaller than the form

  QStringList fieldTexts() const;
  void noteEdit();
  void placeForm();
  QStringList saved_;
  QString shownDescription_;  // the description box's text as loaded
  bool wasUnsaved_ = false;
};

void loadDescription(DescriptionPage& page, WindowServices& shell);
// False when nothing was written: a required field is empty or the write failed.
bool saveDescription(DescriptionPage& page, WindowServices& shell);

}  // namespace quillora
