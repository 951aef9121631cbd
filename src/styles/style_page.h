#pragma once
// The style-editing page: its form, the component selector, and the selected
// component's theme_values.xml loaded into the entry list and saved from it.
// The page keeps its controls to itself: operations call its verbs, and the
// window's command table listens to its signals.
#include <QWidget>
#include <optional>
#include <vector>

#include "project/paths.h"
#include "shell/window_services_qt.h"
#include "styles/component_list.h"
#include "styles/entry_undo_qt.h"
#include "styles/style_values.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QUndoStack;

namespace quillora {

class DoubleClickLabel;

// The edit button warns when no row is selected; a double-click on the list stays silent.
enum class EditTrigger { Button, DoubleClick };

class StylePage : public QWidget {
  Q_OBJECT

 public:
  explicit StylePage(QWidget* parent = nullptr);
  ~StylePage() override;

  // The selector's items: the listed folder or archive name (Qt::UserRole),
  // the item's ComponentItemKind (ComponentKindRole).
  static constexpr int ComponentKindRole = Qt::UserRole + 1;
  // Replaces the items; none is selected.
  void showComponents(const std::vector<ComponentItem>& items);
  // The item at the index as the list made it; nothing for -1.
  std::optional<ComponentItem> componentAt(int index) const;
  std::optional<ComponentItem> selectedComponent() const;
  // The item whose entries the list shows.
  std::optional<ComponentItem> loadedComponent() const;
  Text loadedComponentText() const;  // as the selector shows it
  int componentCount() const;
  int selectedIndex() const;
  void selectComponent(int index);
  // The list now shows the selected item's entries.
  void markSelectedLoaded();
  void selectLoadedComponent();

  void setStyleFileText(const Text& text);
  // Only the buttons that act on the item shown; the night button may stand disabled.
  void showItemActions(bool expand, bool makeNight, bool nightEnabled);

  // The entry list: the rows are the entries' only store.
  void setPictureFolders(std::vector<FsPath> folders);
  void setEmptyListNote(const QString& note);
  void clearEntries();
  void showEntries(std::vector<StyleEntry> entries);
  std::vector<StyleEntry> entries() const;
  StyleEntry entryAt(int row) const;
  int entryCount() const;
  int selectedRow() const;  // the file row, -1 when none
  // The row that already is this entry, other than the edited one; -1 when none.
  int duplicateOf(int editedRow, const StyleEntry& typed) const;
  // Applies the change to the rows, undoable.
  void changeEntries(EntryChange change);
  // The row of that name selected and focused, the search cleared so it shows.
  void showEntryNamed(const Text& name);
  void focusSearch();
  std::vector<int> userColumnWidths() const;
  void setUserColumnWidths(const std::vector<int>& widths);
  // The widths the window's layout gives the file label and the list.
  void fitWidths(int labelWidth, int listWidth);

  // What the last load read beside the rows (written back by a save) and whether
  // the file was read whole.
  StyleValuesDocument loadedStyleValues;
  // The changes of the entries shown since they were loaded; its clean state
  // is the last load or save.
  QUndoStack* undoStack = nullptr;

  bool hasUnsavedEdits() const;

 signals:
  void unsavedChanged();
  void undoStateChanged();
  void componentActivated(int index);
  void relistRequested();
  void saveRequested();
  void expandRequested();
  void nightValuesRequested();
  void styleFileOpenRequested();
  void reloadRequested();
  void addRequested();
  void editRequested(EditTrigger trigger);
  void deleteRequested();
  // The picture beside a drawable value was clicked; the row is the file row.
  void entryThumbnailClicked(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeForm();
  // Puts the item's buttons at the label's right end, the label's text short of them.
  void placeItemActions();
  void wireControls();

  QLabel* 标签5 = nullptr;
  QComboBox* 组合框样式目录 = nullptr;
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
  int loadedIndex_ = -1;  // the selector item whose entries the list shows
};

// Refills the selector from the open project's folder, shows the hint and
// empties the entry list; selects nothing.
void listStyleComponents(StylePage& page, WindowServices& shell);
// Replaces the entry list with the selected component's file.
void loadStyleValues(StylePage& page, WindowServices& shell);
// Writes every row of the entry list into the selected component's file;
// false when nothing was written.
bool saveStyleValues(StylePage& page, WindowServices& shell);
// The user chose an item of the selector: its entries replace the list once
// unsaved edits of the list shown are settled; cancelled, the selector goes
// back to the component shown.
void chooseStyleComponent(StylePage& page, WindowServices& shell, int index);
// The values file the selected item edits, as it is reached; nothing when no
// item is selected or the item has no file to edit (an archive, a clash).
std::optional<FsPath> selectedStyleValuesFile(const StylePage& page, const WindowServices& shell);
// Where the selected file's drawables are looked for, first to last; empty when none.
std::vector<FsPath> selectedPictureFolders(const StylePage& page, const WindowServices& shell);
// Refills the selector and chooses the item of that kind and listed name,
// loading its file; nothing is chosen when it is not listed.
void relistAndChoose(StylePage& page, WindowServices& shell, ComponentItemKind kind, const FsPath& listedName);
// The status pane's count of values that do not suit their kinds.
Text invalidValuesStatus(int count);

}  // namespace quillora
