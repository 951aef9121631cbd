#include "styles/entry_editing_commands.h"

#include <string>

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_undo_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"

namespace quillora {
namespace {

// An item with a values file of its own: not an archive still to expand.
bool componentSelected(const StylePage& page, const WindowServices& shell) {
  return selectedStyleValuesFile(page, shell).has_value();
}

// A new dialog every time; it shows at once and the opener returns, while the
// main window takes no input until it closes.
void openEntryWindow(StylePage& page, WindowServices& shell, const Text& caption, int editedRow,
                     const StyleEntry& entry) {
  auto* dialog = new EntryWindow(page, shell);
  QWidget* window = page.window();
  dialog->setWindowTitle(toQString(caption));
  dialog->editedRow = editedRow;
  dialog->showEntry(entry);
  QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  fitOuterFrame(dialog, QSize(271, 203));
  // Centred with its frame, which is known once it is shown.
  if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
  }
}

// The row with its four texts changed; whatever else it carries from the file stays.
StyleEntry withTexts(StyleEntry entry, const Text& name, const Text& kind, const Text& value, const Text& scope) {
  entry.name = name;
  entry.kind = kind;
  entry.value = value;
  entry.scope = scope;
  return entry;
}

// Names the row that already is this entry, as the list shows it.
Text duplicateQuestion(const StyleEntry& row, int index) {
  Text which = "第"_text + std::to_string(index + 1) + "行 "_text + row.kind;
  if (!row.scope.empty()) which += " "_text + row.scope;
  which += "，值 "_text + row.value;
  return "发现重复条目"_text + row.name + "（"_text + which + "），是否更新原有条目？"_text;
}

void warnAndFocus(EntryWindow& dialog, const Text& text, EntryWindow::Box box) {
  dialog.shell.dialogs.warning(fromQString(dialog.windowTitle()), text);
  dialog.focusBox(box);
}

}  // namespace

void addStyleEntry(StylePage& page, WindowServices& shell) {
  if (!componentSelected(page, shell)) return;
  openEntryWindow(page, shell, "添加样式条目"_text, -1, StyleEntry{});
}

void editStyleEntry(StylePage& page, WindowServices& shell, EditTrigger trigger) {
  if (!componentSelected(page, shell)) return;
  const int row = page.selectedRow();
  if (row == -1) {
    if (trigger == EditTrigger::Button)
      shell.dialogs.warning("编辑样式条目"_text, "请先选择要编辑的样式条目！"_text);
    return;
  }
  openEntryWindow(page, shell, "编辑样式条目"_text, row, page.entryAt(row));
}

void deleteStyleEntry(StylePage& page, WindowServices& shell) {
  if (!componentSelected(page, shell)) return;
  const int row = page.selectedRow();
  if (row == -1) {
    shell.dialogs.warning("删除样式条目"_text, "请先选择要删除的样式条目！"_text);
    return;
  }
  const StyleEntry entry = page.entryAt(row);
  const Text question = "确认要删除"_text + entry.name + "条目吗？"_text;
  if (!shell.dialogs.question("删除样式条目"_text, question, false)) return;
  // The view would select the next row by itself; a second delete must not find one.
  page.changeEntries(EntryChange{row, entry, std::nullopt});
}

void commitStyleEntry(EntryWindow& dialog) {
  // The scope is kept as typed: it is written back as the package attribute.
  const StyleEntry typed = dialog.typedEntry();
  const Text &name = typed.name, &kind = typed.kind, &value = typed.value, &scope = typed.scope;
  // Only the empty text fails; nothing is trimmed.
  if (name.empty()) return warnAndFocus(dialog, "请输入条目名称！"_text, EntryWindow::Box::Name);
  if (kind.empty()) return warnAndFocus(dialog, "请选择条目类型！"_text, EntryWindow::Box::Kind);
  if (value.empty()) return warnAndFocus(dialog, "请输入条目值！"_text, EntryWindow::Box::Value);

  StylePage& page = dialog.page;
  const int found = page.duplicateOf(dialog.editedRow, StyleEntry{name, kind, value, scope});
  EntryChange change;
  if (found != -1) {
    const StyleEntry other = page.entryAt(found);
    if (!dialog.shell.dialogs.question(fromQString(dialog.windowTitle()), duplicateQuestion(other, found), false)) return;
    change.row = found;
    change.before = other;
    change.after = withTexts(other, other.name, kind, value, scope);  // keeps its own name
  } else if (dialog.editedRow == -1) {
    change.row = page.entryCount();
    change.after = StyleEntry{name, kind, value, scope};
  } else {
    change.row = dialog.editedRow;
    change.before = page.entryAt(dialog.editedRow);
    change.after = withTexts(*change.before, name, kind, value, scope);
  }
  page.changeEntries(std::move(change));
  dialog.accept();
}

}  // namespace quillora
