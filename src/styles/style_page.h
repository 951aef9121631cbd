#pragma once
// The style-editing page: its form, the component selector, and the selected
// component's theme_values.xml loaded into the entry list and saved from it.
#include <QWidget>

#include "styles/style_values.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quillora {

class DoubleClickLabel;
class MainWindow;

class StylePage : public QWidget {
  Q_OBJECT
 public:
  explicit StylePage(QWidget* parent = nullptr);

  QLabel* 标签5 = nullptr;
  QComboBox* 组合框样式目录 = nullptr;  // item data (Qt::UserRole): the listed folder name
  QPushButton* 按钮刷新项目 = nullptr;
  QPushButton* 按钮保存项目 = nullptr;
  DoubleClickLabel* 标签样式文件 = nullptr;
  QPushButton* 按钮刷新条目 = nullptr;
  QPushButton* 按钮添加条目 = nullptr;
  QPushButton* 按钮编辑条目 = nullptr;
  QPushButton* 按钮删除条目 = nullptr;
  // In the entry buttons' row, its right edge on the list's: the list keeps its place.
  QLineEdit* 编辑框搜索条目 = nullptr;
  QTableView* 超级列表框样式条目 = nullptr;  // rows: entry_list_qt.h

  // What the last load read beside the rows (written back by a save) and whether
  // the file was read whole; the rows are the entries' only store.
  StyleValuesDocument loadedStyleValues;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Refills the selector from the open project's folder, shows the hint and
// empties the entry list; selects nothing.
void listStyleComponents(MainWindow& window);
// Replaces the entry list with the selected component's file.
void loadStyleValues(MainWindow& window);
// Writes every row of the entry list into the selected component's file.
void saveStyleValues(MainWindow& window);
// Ctrl+F: the style page comes to the front with its search box focused.
void focusEntrySearch(MainWindow& window);
// The status pane's count of values that do not suit their kinds.
Text invalidValuesStatus(int count);

}  // namespace quillora
