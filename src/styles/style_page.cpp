#include "styles/style_page.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>

#include "project/encoding.h"
#include "shell/path_label_qt.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/entry_columns_qt.h"
#include "styles/entry_identity.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_table_view_qt.h"
#include "styles/style_value_check.h"
#include "styles/style_values_file.h"

namespace quillora {

StylePage::StylePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("页样式编辑"));
  // The narrowest selector and both buttons beside it; the list at least 64 high.
  表单区 = scrollingForm(this, QSize(80 + 96 + 7 + 64 + 9 + 64 + 8, 112 + 64 + 16), [this] { placeForm(); });
  QWidget* form = 表单区;
  标签5 = formLabel(form, "标签5", "选择项目：", 16, 32, 64, 16);
  组合框样式目录 = placed(new QComboBox(form), "组合框样式目录", 80, 30, 224, 20);
  组合框样式目录->setEditable(false);
  组合框样式目录->setInsertPolicy(QComboBox::InsertAtBottom);
  按钮刷新项目 = formButton(form, "按钮刷新项目", "刷新项目", 311, 27);
  按钮保存项目 = formButton(form, "按钮保存项目", "保存项目", 384, 27);
  标签样式文件 = placed(new DoubleClickLabel(form), "标签样式文件", 16, 56, 432, 16);
  elideInMiddle(标签样式文件);
  按钮展开项目 = placed(new QPushButton(QStringLiteral("展开"), form), "按钮展开项目", 384, 53, 64, 22);
  按钮展开项目->setToolTip(QStringLiteral("展开为同名目录，之后即可编辑"));
  按钮创建夜间值 = placed(new QPushButton(QStringLiteral("创建夜间值"), form), "按钮创建夜间值", 368, 53, 80, 22);
  按钮创建夜间值->setToolTip(QStringLiteral("复制日间的 theme_values.xml 到 nightmode 目录并打开"));
  按钮展开项目->hide();
  按钮创建夜间值->hide();
  标签样式文件->installEventFilter(this);
  按钮刷新条目 = formButton(form, "按钮刷新条目", "刷新条目", 16, 80);
  按钮添加条目 = formButton(form, "按钮添加条目", "添加条目", 88, 80);
  按钮编辑条目 = formButton(form, "按钮编辑条目", "编辑条目", 160, 80);
  按钮删除条目 = formButton(form, "按钮删除条目", "删除条目", 232, 80);
  编辑框搜索条目 = placed(new QLineEdit(form), "编辑框搜索条目", 304, 82, 144, 20);
  编辑框搜索条目->setPlaceholderText(QStringLiteral("搜索"));
  编辑框搜索条目->setClearButtonEnabled(true);
  超级列表框样式条目 = placed(new EntryTableView(form), "超级列表框样式条目", 16, 112, 432, 232);
  setupEntryList(超级列表框样式条目);
  超级列表框样式条目->installEventFilter(this);
  按钮删除条目->installEventFilter(this);
  编辑框搜索条目->installEventFilter(this);
  超级列表框样式条目->setTabKeyNavigation(false);  // Tab moves on to the next control
  ignoreWheelWhileClosed(组合框样式目录);
  undoStack = new QUndoStack(this);
  connect(undoStack, &QUndoStack::cleanChanged, this, &StylePage::unsavedChanged);
  wireControls();
}

// The stack clears itself as it goes, and nothing around the page may hear it then.
// Nor may the label's filter run on a page half taken down.
StylePage::~StylePage() {
  undoStack->blockSignals(true);
  标签样式文件->removeEventFilter(this);
}

bool StylePage::hasUnsavedEdits() const { return !undoStack->isClean(); }

// The form's places count from the top of the tab control, the page's own
// coordinates from below its tab bar. Narrower than the form, the selector
// gives up width so that both buttons beside it stay on the page.
void StylePage::placeForm() {
  if (!超级列表框样式条目) return;  // still being built
  const int top = formTopInTabControl(this);
  // The list keeps at least 64 pixels; below that the form scrolls.
  if (表单区->minimumHeight() != 112 + 64 + 16 - top) 表单区->setMinimumHeight(112 + 64 + 16 - top);
  auto at = [top](QWidget* widget, int x, int formY) { widget->move(x, formY - top); };
  at(标签5, 16, 32);
  const int selectorWidth = std::clamp(表单区->width() - 8 - 64 - 9 - 64 - 7 - 80, 96, 224);
  组合框样式目录->setGeometry(80, 30 - top, selectorWidth, 20);
  at(按钮刷新项目, 80 + selectorWidth + 7, 27);
  at(按钮保存项目, 80 + selectorWidth + 80, 27);
  at(标签样式文件, 16, 56);
  placeItemActions();
  at(按钮刷新条目, 16, 80);
  at(按钮添加条目, 88, 80);
  at(按钮编辑条目, 160, 80);
  at(按钮删除条目, 232, 80);
  at(超级列表框样式条目, 16, 112);
  fitToPageBottom(超级列表框样式条目, 表单区);
}

// The label's text stops short of whichever button is shown at its end.
void StylePage::placeItemActions() {
  const QRect label = 标签样式文件->geometry();
  int room = 0;
  for (QPushButton* button : {按钮展开项目, 按钮创建夜间值}) {
    button->move(label.right() + 1 - button->width(), label.y() + (label.height() - button->height()) / 2);
    if (!button->isHidden()) room = button->width() + 8;
  }
  if (标签样式文件->contentsMargins().right() != room) 标签样式文件->setContentsMargins(0, 0, room, 0);
}

bool StylePage::eventFilter(QObject* watched, QEvent* event) {
  // Focus coming to the list lands on a row: the current one, else the first,
  // so Enter or F2 edits what the keyboard points at.
  if (watched == 超级列表框样式条目 && event->type() == QEvent::FocusIn) {
    QTableView* list = 超级列表框样式条目;
    if (!list->selectionModel()->hasSelection() && list->model()->rowCount() > 0) {
      const QModelIndex current = list->currentIndex();
      const int row = current.isValid() ? current.row() : 0;
      list->selectRow(row);
      list->scrollTo(list->model()->index(row, 0));
    }
  }
  if (watched == 标签样式文件 && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) placeItemActions();
  // Escape in the search box clears it, as search boxes do.
  if (watched == 编辑框搜索条目 && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !编辑框搜索条目->text().isEmpty()) {
    编辑框搜索条目->clear();
    return true;
  }
  // The window's layout resizes the list and may move the buttons: the search
  // box stays in the buttons' row, its right edge on the list's.
  if ((watched == 超级列表框样式条目 || watched == 按钮删除条目) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    const QRect buttons = 按钮删除条目->geometry();
    const int left = buttons.right() + 9;
    const int right = 超级列表框样式条目->geometry().right();
    const int height = 编辑框搜索条目->height();
    编辑框搜索条目->setGeometry(left, buttons.y() + (buttons.height() - height) / 2, std::max(0, right - left + 1), height);
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// A click on the picture beside a drawable value in the entry list.
class ThumbnailClicks : public QObject {
 public:
  ThumbnailClicks(QTableView* list, std::function<void(int row)> clicked)
      : QObject(list), list_(list), clicked_(std::move(clicked)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier) return false;
    const QModelIndex at = list_->indexAt(mouse->position().toPoint());
    if (!at.isValid() || at.column() != EntryListModel::ValueColumn || at.data(Qt::DecorationRole).isNull()) return false;
    const QRect cell = list_->visualRect(at);
    if (mouse->position().x() > cell.left() + EntryListModel::ThumbnailSide + 8) return false;
    const int row = selectedEntryRow(list_);
    if (row >= 0) clicked_(row);
    return false;
  }

 private:
  QTableView* list_;
  std::function<void(int row)> clicked_;
};

}  // namespace

// Every control's event becomes one of the page's requests; the search is the page's own.
void StylePage::wireControls() {
  connect(undoStack, &QUndoStack::canUndoChanged, this, &StylePage::undoStateChanged);
  connect(undoStack, &QUndoStack::canRedoChanged, this, &StylePage::undoStateChanged);
  connect(组合框样式目录, qOverload<int>(&QComboBox::activated), this, &StylePage::componentActivated);
  connect(按钮刷新项目, &QPushButton::clicked, this, &StylePage::relistRequested);
  connect(按钮保存项目, &QPushButton::clicked, this, &StylePage::saveRequested);
  connect(按钮展开项目, &QPushButton::clicked, this, &StylePage::expandRequested);
  connect(按钮创建夜间值, &QPushButton::clicked, this, &StylePage::nightValuesRequested);
  connect(标签样式文件, &DoubleClickLabel::doubleClicked, this, &StylePage::styleFileOpenRequested);
  connect(按钮刷新条目, &QPushButton::clicked, this, &StylePage::reloadRequested);
  connect(按钮添加条目, &QPushButton::clicked, this, &StylePage::addRequested);
  connect(按钮编辑条目, &QPushButton::clicked, this, [this] { emit editRequested(EditTrigger::Button); });
  connect(按钮删除条目, &QPushButton::clicked, this, &StylePage::deleteRequested);
  // Anywhere in the list, below the last row too: the selected row is what counts.
  onDoubleClick(超级列表框样式条目->viewport(), [this] { emit editRequested(EditTrigger::DoubleClick); });
  onKeys(超级列表框样式条目, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2}, [this] { emit editRequested(EditTrigger::Button); });
  onKeys(超级列表框样式条目, {Qt::Key_Delete}, [this] { emit deleteRequested(); });
  超级列表框样式条目->viewport()->installEventFilter(
      new ThumbnailClicks(超级列表框样式条目, [this](int row) { emit entryThumbnailClicked(row); }));
  connect(编辑框搜索条目, &QLineEdit::textChanged, this,
          [this](const QString& text) { setEntrySearchText(超级列表框样式条目, fromQString(text)); });
}

void StylePage::showComponents(const std::vector<ComponentItem>& items) {
  QComboBox* selector = 组合框样式目录;
  selector->clear();
  for (const ComponentItem& item : items) {
    const FsPath& listed = item.listedName;
    selector->addItem(toQString(componentItemText(item)), QByteArray::fromStdString(listed.bytes()));
    selector->setItemData(selector->count() - 1, static_cast<int>(item.kind), ComponentKindRole);
  }
  // A combo box selects its first item by itself; the user has chosen nothing yet.
  selector->setCurrentIndex(-1);
}

std::optional<ComponentItem> StylePage::componentAt(int index) const {
  const QComboBox* selector = 组合框样式目录;
  if (index < 0 || index >= selector->count()) return std::nullopt;
  const QByteArray listed = selector->itemData(index, Qt::UserRole).toByteArray();
  const Text shown = fromQString(selector->itemText(index));
  ComponentItem item;
  if (listed.isEmpty()) {
    item.listedName = toFsPath(shown);
    item.shownName = shown;
    return item;
  }
  item.listedName = FsPath(listed.toStdString());
  item.shownName = textLower(fromFsName(item.listedName));
  const QVariant kind = selector->itemData(index, ComponentKindRole);
  if (kind.isValid()) item.kind = static_cast<ComponentItemKind>(kind.toInt());
  return item;
}

std::optional<ComponentItem> StylePage::selectedComponent() const { return componentAt(selectedIndex()); }
std::optional<ComponentItem> StylePage::loadedComponent() const { return componentAt(loadedIndex_); }
Text StylePage::loadedComponentText() const { return fromQString(组合框样式目录->itemText(loadedIndex_)); }
int StylePage::componentCount() const { return 组合框样式目录->count(); }
int StylePage::selectedIndex() const { return 组合框样式目录->currentIndex(); }
void StylePage::selectComponent(int index) { 组合框样式目录->setCurrentIndex(index); }
void StylePage::markSelectedLoaded() { loadedIndex_ = selectedIndex(); }
void StylePage::selectLoadedComponent() { selectComponent(loadedIndex_); }

void StylePage::setStyleFileText(const Text& text) { 标签样式文件->setText(toQString(text)); }

void StylePage::showItemActions(bool expand, bool makeNight, bool nightEnabled) {
  按钮展开项目->setVisible(expand);
  按钮创建夜间值->setVisible(makeNight);
  if (makeNight) 按钮创建夜间值->setEnabled(nightEnabled);
  placeItemActions();
}

void StylePage::setPictureFolders(std::vector<FsPath> folders) {
  setEntryPictureFolders(超级列表框样式条目, std::move(folders));
}
void StylePage::setEmptyListNote(const QString& note) { quillora::setEmptyListNote(超级列表框样式条目, note); }
void StylePage::clearEntries() { clearEntryRows(超级列表框样式条目); }
void StylePage::showEntries(std::vector<StyleEntry> entries) { replaceEntryRows(超级列表框样式条目, std::move(entries)); }
std::vector<StyleEntry> StylePage::entries() const { return entryRows(超级列表框样式条目); }
StyleEntry StylePage::entryAt(int row) const { return entryRow(超级列表框样式条目, row); }
int StylePage::entryCount() const { return entryRowCount(超级列表框样式条目); }
int StylePage::selectedRow() const { return selectedEntryRow(超级列表框样式条目); }

// Read in place, so that a long list is not copied per edit.
int StylePage::duplicateOf(int editedRow, const StyleEntry& typed) const {
  const EntryListModel* rows = entryModel(超级列表框样式条目);
  return findDuplicateEntry(
      rows->rowCount(), [rows](int row) -> const StyleEntry& { return rows->entry(row); }, editedRow, typed);
}
void StylePage::changeEntries(EntryChange change) { pushEntryChange(undoStack, 超级列表框样式条目, std::move(change)); }

void StylePage::showEntryNamed(const Text& name) {
  编辑框搜索条目->clear();
  selectEntryRow(超级列表框样式条目, findEntryRowByName(超级列表框样式条目, name));
  超级列表框样式条目->setFocus();
}

void StylePage::focusSearch() {
  编辑框搜索条目->setFocus(Qt::ShortcutFocusReason);
  编辑框搜索条目->selectAll();
}

std::vector<int> StylePage::userColumnWidths() const { return userEntryColumnWidths(超级列表框样式条目); }
void StylePage::setUserColumnWidths(const std::vector<int>& widths) {
  setUserEntryColumnWidths(超级列表框样式条目, widths);
}

void StylePage::fitWidths(int labelWidth, int listWidth) {
  标签样式文件->resize(labelWidth, 标签样式文件->height());
  // The height follows the page as laid out: its top lies below the tab bar.
  QWidget* list = 超级列表框样式条目;
  list->resize(listWidth, list->height());
  fitToPageBottom(list, list->parentWidget());
}

Text invalidValuesStatus(int count) { return std::to_string(count) + " 个条目的值与类型不符"_text; }

namespace {

// A count from the component loaded before says nothing of the rows shown now.
void clearInvalidValuesStatus(WindowServices& shell) {
  QLabel* status = shell.statusPane;
  if (status->text().endsWith(toQString(invalidValuesStatus(0).substr(1)))) status->clear();
}

struct SelectedFile {
  Text shownPath;  // what the label and the messages show
  FsPath fsPath;   // what reaches the file: built from the listed folder name
  std::vector<FsPath> pictureFolders;
};

// Nothing when no item is selected or the item has no file of its own.
std::optional<SelectedFile> selectedStyleFile(const StylePage& page, const WindowServices& shell) {
  const std::optional<ComponentItem> item = page.selectedComponent();
  if (!item) return std::nullopt;
  const Text& project = shell.state.projectFolder;
  const FsPath fsProject = toFsPath(project);
  std::optional<FsPath> file = componentValuesFile(fsProject, *item);
  if (!file) return std::nullopt;
  return SelectedFile{componentValuesShownPath(project, *item), std::move(*file),
                      componentPictureFolders(fsProject, *item)};
}

// Only the button that acts on the item shown.
void showItemActions(StylePage& page, const FsPath& project, const std::optional<ComponentItem>& item) {
  const bool archive = item && item->kind == ComponentItemKind::Archive;
  const bool dayOnly = item && item->kind == ComponentItemKind::Folder && !hasNightValues(project, *item);
  page.showItemActions(archive, dayOnly, dayOnly && styleValuesFileExists(*componentValuesFile(project, *item)));
}

}  // namespace

void listStyleComponents(StylePage& page, WindowServices& shell) {
  const Text& project = shell.state.projectFolder;
  if (project.empty()) return;
  page.showComponents({});
  page.setStyleFileText("请从列表中选择要编辑的项目！"_text);
  page.setPictureFolders({});
  page.setEmptyListNote(QString());
  page.clearEntries();
  page.undoStack->clear();
  page.markSelectedLoaded();
  clearInvalidValuesStatus(shell);
  page.loadedStyleValues = StyleValuesDocument{};
  const FsPath fsProject = toFsPath(project);
  page.showComponents(sortedByName(listComponentItems(fsProject)));
  showItemActions(page, fsProject, std::nullopt);
}

void loadStyleValues(StylePage& page, WindowServices& shell) {
  const std::optional<ComponentItem> item = page.selectedComponent();
  if (!item) return;
  const Text& project = shell.state.projectFolder;
  std::optional<SelectedFile> file = selectedStyleFile(page, shell);
  const Text shownPath = componentValuesShownPath(project, *item);
  if (item->kind == ComponentItemKind::Archive)
    page.setStyleFileText("压缩的组件："_text + shownPath + "，展开后即可编辑"_text);
  else if (item->kind == ComponentItemKind::Clash)
    page.setStyleFileText(item->shownName + " 既有目录又有同名压缩包，无法编辑：请删除或改名其一后刷新项目"_text);
  else
    page.setStyleFileText("样式文件："_text + shownPath);
  showItemActions(page, toFsPath(project), item);
  page.setPictureFolders(file ? file->pictureFolders : std::vector<FsPath>());
  page.clearEntries();
  page.undoStack->clear();
  page.markSelectedLoaded();
  page.loadedStyleValues = StyleValuesDocument{};
  QLabel* status = shell.statusPane;
  clearInvalidValuesStatus(shell);
  const bool exists = file && styleValuesFileExists(file->fsPath);
  // An archive or a clash says why in its label; a folder without values says so in the list.
  page.setEmptyListNote(file && !exists ? QStringLiteral("此组件没有 theme_values.xml") : QString());
  if (!exists) return;
  StyleValuesDocument document = readStyleValuesDocument(file->fsPath);
  const int invalid = countInvalidStyleValues(document.entries);
  page.showEntries(std::move(document.entries));
  // The rows are the entries' only store; the document keeps the rest.
  document.entries.clear();
  Text shown;
  if (document.fault != ReadFault::None) shown = readFaultStatus(file->shownPath, document.fault);
  if (document.repairs.count > 0)
    shown += (shown.empty() ? "" : "；"_text) + xml::repairsStatus(file->shownPath, document.repairs);
  if (invalid > 0) shown += (shown.empty() ? "" : "；"_text) + invalidValuesStatus(invalid);
  if (!shown.empty())
    status->setText(toQString(shown));
  else if (status->text().contains(toQString(file->shownPath)))
    status->clear();  // that file reads whole now
  page.loadedStyleValues = std::move(document);
}

bool saveStyleValues(StylePage& page, WindowServices& shell) {
  std::optional<SelectedFile> file = selectedStyleFile(page, shell);
  if (!file) return false;
  StyleValuesDocument document = page.loadedStyleValues;
  if (document.fault != ReadFault::None &&
      !shell.dialogs.question("保存"_text, readFaultQuestion(file->shownPath, document.fault), true))
    return false;
  document.entries = page.entries();
  if (!writeStyleValuesDocument(file->fsPath, document)) {
    shell.dialogs.error("保存"_text, "保存"_text + file->shownPath + "失败！"_text);
    return false;
  }
  // What was mended stays said; a plain save says so for a moment.
  if (document.repairs.count > 0)
    shell.statusPane->setText(toQString(xml::repairedStatus(file->shownPath, document.repairs.count)));
  else
    showPassingStatus(shell, "已保存 "_text + file->shownPath);
  // The file now holds what the list shows, well-formed.
  page.loadedStyleValues.fault = ReadFault::None;
  page.loadedStyleValues.repairs = {};
  page.undoStack->setClean();
  return true;
}

void chooseStyleComponent(StylePage& page, WindowServices& shell, int index) {
  if (shell.hasUnsavedEdits(EditedPages::Component)) {
    // Asked and saved with the component shown, not the one chosen.
    page.selectLoadedComponent();
    if (!shell.settleUnsavedEdits("选择项目"_text, EditedPages::Component)) return;
    page.selectComponent(index);
  }
  loadStyleValues(page, shell);
}

std::optional<FsPath> selectedStyleValuesFile(const StylePage& page, const WindowServices& shell) {
  std::optional<SelectedFile> file = selectedStyleFile(page, shell);
  if (!file) return std::nullopt;
  return file->fsPath;
}

std::vector<FsPath> selectedPictureFolders(const StylePage& page, const WindowServices& shell) {
  std::optional<SelectedFile> file = selectedStyleFile(page, shell);
  return file ? file->pictureFolders : std::vector<FsPath>();
}

void relistAndChoose(StylePage& page, WindowServices& shell, ComponentItemKind kind, const FsPath& listedName) {
  listStyleComponents(page, shell);
  for (int index = 0; index < page.componentCount(); ++index) {
    const std::optional<ComponentItem> item = page.componentAt(index);
    if (item->kind != kind || item->listedName != listedName) continue;
    page.selectComponent(index);
    loadStyleValues(page, shell);
    return;
  }
}

}  // namespace quillora
