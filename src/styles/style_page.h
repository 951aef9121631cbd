#pragma once
// The style-editing page: its form, the component selector, and the selected
// component's theme_values.xml loaded into the entry list and saved from it.
#include <QWidget>
#include <optional>
#include <vector>

#include "project/paths.h"

#include "styles/component_list.h"
#include "styles/style_values.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QUndoStack;

namespace quillora {

class DoubleClickLabel;
class MainWindow;

class StylePage : public QWidget {
  Q_OBJECT
 public:
  explicit StylePage(QWidget* parent = nullptr);
  ~StylePage() override;

  QLabel* 标签5 = nullptr;
  // Item data: the listed folder or archive name (Qt::UserRole), the item's
  // ComponentItemKind (ComponentKindRole).
  QComboBox* 组合框样式目录 = nullptr;
  static constexpr int ComponentKindRole = Qt::UserRole + 1;
  QPushButton* 按钮刷新项目 = nullptr;
  QPushButton* 按钮保存项目 = nullptr;
  DoubleClickLabel* 标签样式文件 = nullptr;
  // At the right end of the label's row, each shown only for the item it acts
  // on: an archive expands into a folder, a folder without night values gets
  // them made from its day values.
  QPushButton* 按钮展开项目 = nullptr;
  QPushButton* 按钮创建夜间值 = nullptr;
  QPushButton* 按钮刷新条目 = nullptr;
  QPushButton* 按钮添加条目 = nullptr;
  QPushButton* 按钮编辑条目 = nullptr;
  QPushButton* 按钮删除条目 = nullptr;
  // In the entry buttons' row, its right edge on the list's: the list keeps its place.
  QLineEdit* 编辑框搜索条目 = nullptr;
  QTableView* 超级列表框样式条目 = nullptr;  // rows: entry_list_qt.h
  QWidget* 表单区 = nullptr;  // holds the controls; scrolls when the page is smaller than the form

  // What the last load read beside the rows (written back by a save) and whether
  // the file was read whole; the rows are the entries' only store.
  StyleValuesDocument loadedStyleValues;

  // The changes of the entries shown since they were loaded; its clean state
  // is the last load or save.
  QUndoStack* undoStack = nullptr;
  int loadedIndex = -1;  // the selector item whose entries the list shows
  bool hasUnsavedEdits() const;
  // Puts the item's buttons at the label's right end, the label's text short of them.
  void placeItemActions();

 signals:
  void unsavedChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeForm();
};

// Refills the selector from the open project's folder, shows the hint and
// empties the entry list; selects nothing.
void listStyleComponents(MainWindow& window);
// Replaces the entry list with the selected component's file.
void loadStyleValues(MainWindow& window);
// Writes every row of the entry list into the selected component's file;
// false when nothing was written.
bool saveStyleValues(MainWindow& window);
// The user chose an item of the selector: its entries replace the list once
// unsaved edits of the list shown are settled; cancelled, the selector goes
// back to the component shown.
void chooseStyleComponent(MainWindow& window, int index);
// The selector's item at the index as the list made it; nothing for -1.
std::optional<ComponentItem> componentItemAt(const QComboBox* selector, int index);
std::optional<ComponentItem> selectedComponentItem(MainWindow& window);
// The values file the selected item edits, as it is reached; nothing when no
// item is selected or the item has no file to edit (an archive, a clash).
std::optional<FsPath> selectedStyleValuesFile(MainWindow& window);
// Where the selected file's drawables are looked for, first to last; empty when none.
std::vector<FsPath> selectedPictureFolders(MainWindow& window);
// Refills the selector and chooses the item of that kind and listed name,
// loading its file; nothing is chosen when it is not listed.
void relistAndChoose(MainWindow& window, ComponentItemKind kind, const FsPath& listedName);
// Ctrl+F: the style page comes to the front with its search box focused.
void focusEntrySearch(MainWindow& window);
// The status pane's count of values that do not suit their kinds.
Text invalidValuesStatus(int count);

}  // namespace quillora
