#pragma once
// The basic-information page: its form, and the project's description.xml
// loaded into it and saved from it.
#include <QStringList>
#include <QWidget>

#include "project/description.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillora {

class DoubleClickLabel;
class MainWindow;

class DescriptionPage : public QWidget {
  Q_OBJECT
 public:
  explicit DescriptionPage(QWidget* parent = nullptr);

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
  QWidget* 表单区 = nullptr;  // holds the controls; scrolls when the page is smaller than the form

  // What the last load read beside the five fields (written back by a save),
  // the fields' own bytes, and whether the file was read whole and well-formed.
  ThemeDescription loadedDescription;

  // Whether the fields differ from what was last loaded or saved.
  bool hasUnsavedEdits() const;
  // What the fields hold now is what the file holds.
  void markSaved();

 signals:
  void unsavedChanged();

 private:
  QStringList fieldTexts() const;
  void placeForm();
  QStringList saved_;
  bool wasUnsaved_ = false;
};

void loadDescription(MainWindow& window);
// False when nothing was written: a required field is empty or the write failed.
bool saveDescription(MainWindow& window);

}  // namespace quillora
