#include "styles/style_page.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTableView>

#include "app/main_window.h"
#include "app/qt_text_qt.h"
#include "app/widgets_qt.h"
#include "project/encoding.h"
#include "styles/component_rule.h"
#include "styles/entry_list_qt.h"
#include "styles/style_value_check.h"
#include "styles/style_values_file.h"

namespace quillora {

StylePage::StylePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("页样式编辑"));
  标签5 = formLabel(this, "标签5", "选择项目：", 16, 32, 64, 16);
  组合框样式目录 = placed(new QComboBox(this), "组合框样式目录", 80, 30, 224, 20);
  组合框样式目录->setEditable(false);
  组合框样式目录->setInsertPolicy(QComboBox::InsertAtBottom);
  按钮刷新项目 = formButton(this, "按钮刷新项目", "刷新项目", 311, 27);
  按钮保存项目 = formButton(this, "按钮保存项目", "保存项目", 384, 27);
  标签样式文件 = placed(new DoubleClickLabel(this), "标签样式文件", 16, 56, 432, 16);
  按钮刷新条目 = formButton(this, "按钮刷新条目", "刷新条目", 16, 80);
  按钮添加条目 = formButton(this, "按钮添加条目", "添加条目", 88, 80);
  按钮编辑条目 = formButton(this, "按钮编辑条目", "编辑条目", 160, 80);
  按钮删除条目 = formButton(this, "按钮删除条目", "删除条目", 232, 80);
  编辑框搜索条目 = placed(new QLineEdit(this), "编辑框搜索条目", 304, 82, 144, 20);
  编辑框搜索条目->setPlaceholderText(QStringLiteral("搜索"));
  编辑框搜索条目->setClearButtonEnabled(true);
  超级列表框样式条目 = placed(new QTableView(this), "超级列表框样式条目", 16, 112, 432, 232);
  setupEntryList(超级列表框样式条目);
  超级列表框样式条目->installEventFilter(this);
  按钮删除条目->installEventFilter(this);
  编辑框搜索条目->installEventFilter(this);
}

bool StylePage::eventFilter(QObject* watched, QEvent* event) {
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
  if (!window.分组框编辑->isVisible()) return;
  window.选择夹1->setCurrentWidget(window.页样式编辑);
  QLineEdit* box = window.页样式编辑->编辑框搜索条目;
  box->setFocus(Qt::ShortcutFocusReason);
  box->selectAll();
}

namespace {

struct SelectedFile {
  Text shownPath;         // what the label and the messages show
  FsPath fsPath;          // what reaches the file: built from the listed folder name
  FsPath componentFolder;  // the folder that holds it
};

// Nothing when no component is selected.
std::optional<SelectedFile> selectedStyleFile(MainWindow& window) {
  QComboBox* selector = window.页样式编辑->组合框样式目录;
  const int index = selector->currentIndex();
  if (index == -1) return std::nullopt;
  const Text shown = fromQString(selector->itemText(index));
  const QByteArray listed = selector->itemData(index, Qt::UserRole).toByteArray();
  const Text& project = window.state.projectFolder;
  const FsPath listedName = listed.isEmpty() ? toFsPath(shown) : listed.toStdString();
  return SelectedFile{styleValuesPath(project, shown), styleValuesFsPath(project, listedName),
                      joinFsPath(toFsPath(project), listedName)};
}

}  // namespace

void listStyleComponents(MainWindow& window) {
  const Text& project = window.state.projectFolder;
  if (project.empty()) return;
  StylePage& page = *window.页样式编辑;
  QComboBox* selector = page.组合框样式目录;
  selector->clear();
  page.标签样式文件->setText(toQString("* 请从列表中选择要编辑的项目！"_text));
  setEntryComponentFolder(page.超级列表框样式条目, FsPath());
  clearEntryRows(page.超级列表框样式条目);
  clearInvalidValuesStatus(window);
  page.loadedStyleValues = StyleValuesDocument{};
  for (const StyleComponentFolder& component : listStyleComponentFolders(toFsPath(project))) {
    const FsPath& listed = component.listedName;
    selector->addItem(toQString(component.shownName), QByteArray(listed.data(), static_cast<qsizetype>(listed.size())));
  }
  // A combo box selects its first item by itself; the user has chosen nothing yet.
  selector->setCurrentIndex(-1);
}

void loadStyleValues(MainWindow& window) {
  std::optional<SelectedFile> file = selectedStyleFile(window);
  if (!file) return;
  StylePage& page = *window.页样式编辑;
  page.标签样式文件->setText(toQString("* 样式文件："_text + file->shownPath));
  QTableView* list = page.超级列表框样式条目;
  setEntryComponentFolder(list, file->componentFolder);
  clearEntryRows(list);
  page.loadedStyleValues = StyleValuesDocument{};
  QLabel* status = window.状态条1窗格1;
  clearInvalidValuesStatus(window);
  if (!styleValuesFileExists(file->fsPath)) return;
  StyleValuesDocument document = readStyleValuesDocument(file->fsPath);
  const int invalid = countInvalidStyleValues(document.entries);
  replaceEntryRows(list, std::move(document.entries));
  // The rows are the entries' only store; the document keeps the rest.
  document.entries.clear();
  Text shown;
  if (document.fault != ReadFault::None) shown = readFaultStatus(file->shownPath, document.fault);
  if (invalid > 0) shown += (shown.empty() ? "" : "；"_text) + invalidValuesStatus(invalid);
  if (!shown.empty())
    status->setText(toQString(shown));
  else if (status->text().contains(toQString(file->shownPath)))
    status->clear();  // that file reads whole now
  page.loadedStyleValues = std::move(document);
}

void saveStyleValues(MainWindow& window) {
  std::optional<SelectedFile> file = selectedStyleFile(window);
  if (!file) return;
  StyleValuesDocument document = window.页样式编辑->loadedStyleValues;
  if (document.fault != ReadFault::None &&
      !window.dialogs.question("保存"_text, readFaultQuestion(file->shownPath, document.fault), true))
    return;
  document.entries = entryRows(window.页样式编辑->超级列表框样式条目);
  if (writeStyleValuesDocument(file->fsPath, document)) {
    window.页样式编辑->loadedStyleValues.fault = ReadFault::None;  // the file now holds what the list shows
    window.dialogs.information("保存"_text, "保存"_text + file->shownPath + "成功！"_text);
  } else
    window.dialogs.error("保存"_text, "保存"_text + file->shownPath + "失败！"_text);
}

}  // namespace quillora
