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
#include <QTabWidget>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

#include "app/main_window.h"
#include "app/unsaved_edits_commands.h"
#include "project/encoding.h"
#include "shell/path_label_qt.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/entry_list_qt.h"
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
  超级列表框样式条目 = placed(new QTableView(form), "超级列表框样式条目", 16, 112, 432, 232);
  setupEntryList(超级列表框样式条目);
  超级列表框样式条目->installEventFilter(this);
  按钮删除条目->installEventFilter(this);
  编辑框搜索条目->installEventFilter(this);
  超级列表框样式条目->setTabKeyNavigation(false);  // Tab moves on to the next control
  ignoreWheelWhileClosed(组合框样式目录);
  undoStack = new QUndoStack(this);
  connect(undoStack, &QUndoStack::cleanChanged, this, &StylePage::unsavedChanged);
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

Text invalidValuesStatus(int count) { return std::to_string(count) + " 个条目的值与类型不符"_text; }

namespace {

// A count from the component loaded before says nothing of the rows shown now.
void clearInvalidValuesStatus(MainWindow& window) {
  QLabel* status = window.状态条1窗格1;
  if (status->text().endsWith(toQString(invalidValuesStatus(0).substr(1)))) status->clear();
}

}  // namespace

void focusEntrySearch(MainWindow& window) {
  if (!window.分组框编辑()->isVisible()) return;
  window.选择夹1()->setCurrentWidget(window.页样式编辑());
  QLineEdit* box = window.页样式编辑()->编辑框搜索条目;
  box->setFocus(Qt::ShortcutFocusReason);
  box->selectAll();
}

namespace {

struct SelectedFile {
  Text shownPath;  // what the label and the messages show
  FsPath fsPath;   // what reaches the file: built from the listed folder name
  std::vector<FsPath> pictureFolders;
};

// Nothing when no item is selected or the item has no file of its own.
std::optional<SelectedFile> selectedStyleFile(MainWindow& window) {
  const std::optional<ComponentItem> item = selectedComponentItem(window);
  if (!item) return std::nullopt;
  const Text& project = window.state.projectFolder;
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
  page.按钮展开项目->setVisible(archive);
  page.按钮创建夜间值->setVisible(dayOnly);
  if (dayOnly) page.按钮创建夜间值->setEnabled(styleValuesFileExists(*componentValuesFile(project, *item)));
  page.placeItemActions();
}

}  // namespace

void listStyleComponents(MainWindow& window) {
  const Text& project = window.state.projectFolder;
  if (project.empty()) return;
  StylePage& page = *window.页样式编辑();
  QComboBox* selector = page.组合框样式目录;
  selector->clear();
  page.标签样式文件->setText(toQString("请从列表中选择要编辑的项目！"_text));
  setEntryPictureFolders(page.超级列表框样式条目, {});
  setEmptyListNote(page.超级列表框样式条目, QString());
  clearEntryRows(page.超级列表框样式条目);
  page.undoStack->clear();
  page.loadedIndex = -1;
  clearInvalidValuesStatus(window);
  page.loadedStyleValues = StyleValuesDocument{};
  const FsPath fsProject = toFsPath(project);
  for (const ComponentItem& item : sortedByName(listComponentItems(fsProject))) {
    const FsPath& listed = item.listedName;
    selector->addItem(toQString(componentItemText(item)), QByteArray::fromStdString(listed.bytes()));
    selector->setItemData(selector->count() - 1, static_cast<int>(item.kind), StylePage::ComponentKindRole);
  }
  showItemActions(page, fsProject, std::nullopt);
  // A combo box selects its first item by itself; the user has chosen nothing yet.
  selector->setCurrentIndex(-1);
}

void loadStyleValues(MainWindow& window) {
  const std::optional<ComponentItem> item = selectedComponentItem(window);
  if (!item) return;
  StylePage& page = *window.页样式编辑();
  const Text& project = window.state.projectFolder;
  std::optional<SelectedFile> file = selectedStyleFile(window);
  const Text shownPath = componentValuesShownPath(project, *item);
  if (item->kind == ComponentItemKind::Archive)
    page.标签样式文件->setText(toQString("压缩的组件："_text + shownPath + "，展开后即可编辑"_text));
  else if (item->kind == ComponentItemKind::Clash)
    page.标签样式文件->setText(
        toQString(item->shownName + " 既有目录又有同名压缩包，无法编辑：请删除或改名其一后刷新项目"_text));
  else
    page.标签样式文件->setText(toQString("样式文件："_text + shownPath));
  showItemActions(page, toFsPath(project), item);
  QTableView* list = page.超级列表框样式条目;
  setEntryPictureFolders(list, file ? file->pictureFolders : std::vector<FsPath>());
  clearEntryRows(list);
  page.undoStack->clear();
  page.loadedIndex = page.组合框样式目录->currentIndex();
  page.loadedStyleValues = StyleValuesDocument{};
  QLabel* status = window.状态条1窗格1;
  clearInvalidValuesStatus(window);
  const bool exists = file && styleValuesFileExists(file->fsPath);
  // An archive or a clash says why in its label; a folder without values says so in the list.
  setEmptyListNote(list, file && !exists ? QStringLiteral("此组件没有 theme_values.xml") : QString());
  if (!exists) return;
  StyleValuesDocument document = readStyleValuesDocument(file->fsPath);
  const int invalid = countInvalidStyleValues(document.entries);
  replaceEntryRows(list, std::move(document.entries));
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

bool saveStyleValues(MainWindow& window) {
  std::optional<SelectedFile> file = selectedStyleFile(window);
  if (!file) return false;
  StylePage& page = *window.页样式编辑();
  StyleValuesDocument document = page.loadedStyleValues;
  if (document.fault != ReadFault::None &&
      !window.dialogs.question("保存"_text, readFaultQuestion(file->shownPath, document.fault), true))
    return false;
  document.entries = entryRows(page.超级列表框样式条目);
  if (!writeStyleValuesDocument(file->fsPath, document)) {
    window.dialogs.error("保存"_text, "保存"_text + file->shownPath + "失败！"_text);
    return false;
  }
  // What was mended stays said; a plain save says so for a moment.
  if (document.repairs.count > 0)
    window.状态条1窗格1->setText(toQString(xml::repairedStatus(file->shownPath, document.repairs.count)));
  else
    showPassingStatus(window, "已保存 "_text + file->shownPath);
  // The file now holds what the list shows, well-formed.
  page.loadedStyleValues.fault = ReadFault::None;
  page.loadedStyleValues.repairs = {};
  page.undoStack->setClean();
  return true;
}

void chooseStyleComponent(MainWindow& window, int index) {
  StylePage& page = *window.页样式编辑();
  QComboBox* selector = page.组合框样式目录;
  if (hasUnsavedEdits(window, EditedPages::Component)) {
    // Asked and saved with the component shown, not the one chosen.
    selector->setCurrentIndex(page.loadedIndex);
    if (!settleUnsavedEdits(window, "选择项目"_text, EditedPages::Component)) return;
    selector->setCurrentIndex(index);
  }
  loadStyleValues(window);
}

}  // namespace quillora

namespace quillora {

std::optional<ComponentItem> componentItemAt(const QComboBox* selector, int index) {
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
  const QVariant kind = selector->itemData(index, StylePage::ComponentKindRole);
  if (kind.isValid()) item.kind = static_cast<ComponentItemKind>(kind.toInt());
  return item;
}

std::optional<ComponentItem> selectedComponentItem(MainWindow& window) {
  QComboBox* selector = window.页样式编辑()->组合框样式目录;
  return componentItemAt(selector, selector->currentIndex());
}

std::optional<FsPath> selectedStyleValuesFile(MainWindow& window) {
  std::optional<SelectedFile> file = selectedStyleFile(window);
  if (!file) return std::nullopt;
  return file->fsPath;
}

std::vector<FsPath> selectedPictureFolders(MainWindow& window) {
  std::optional<SelectedFile> file = selectedStyleFile(window);
  return file ? file->pictureFolders : std::vector<FsPath>();
}

void relistAndChoose(MainWindow& window, ComponentItemKind kind, const FsPath& listedName) {
  listStyleComponents(window);
  QComboBox* selector = window.页样式编辑()->组合框样式目录;
  for (int index = 0; index < selector->count(); ++index) {
    const std::optional<ComponentItem> item = componentItemAt(selector, index);
    if (item->kind != kind || item->listedName != listedName) continue;
    selector->setCurrentIndex(index);
    loadStyleValues(window);
    return;
  }
}

}  // namespace quillora
