/*
 * Loads description.xml into five fields of the main window and saves them back. loadDescription
 * keeps the whole parsed description in window.loadedDescription, and saveDescription puts the
 * field texts over a copy of it, so a load should come before a save.
 */
#include "project/description_pane.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "app/main_window.h"
#include "app/qt_text_qt.h"
#include "app/widgets_qt.h"
#include "project/description.h"
#include "project/encoding.h"
#include "project/files.h"

namespace quillora {

namespace {
Text descriptionPath(const MainWindow& window) { return window.state.projectFolder + "/description.xml"; }
}  // namespace

void loadDescription(MainWindow& window) {
  const Text path = descriptionPath(window);
  window.标签基本信息->setText(toQString("* 基本信息文件："_text + path));
  // Reading comes first and the fields are filled even after a fault, with whatever the read
  // returned.
  const ThemeDescription d = readDescriptionFile(path);
  window.loadedDescription = d;
  QLabel* status = window.状态条1窗格1;
  if (d.fault != ReadFault::None)
    status->setText(toQString(readFaultStatus(path, d.fault)));
  else if (status->text().contains(toQString(path)))
    status->clear();  // that file reads whole now
  window.编辑框主题名称->setText(toQString(d.title));
  window.编辑框主题作者->setText(toQString(d.author));
  window.编辑框主题版本->setText(toQString(d.version));
  window.编辑框系统版本->setText(toQString(d.uiVersion));
  window.编辑框分辨率->setText(toQString(d.resolution));
  window.分组框编辑->show();
}

// Nothing is written if a required field is empty or the user declines to overwrite a file that
// was read with a fault. The first empty field gets the focus; resolution may be empty.
void saveDescription(MainWindow& window) {
  const struct {
    QLineEdit* field;
    const char* message;
  } required[] = {
      {window.编辑框主题名称, "请输入主题名称！"},
      {window.编辑框主题作者, "请输入主题作者！"},
      {window.编辑框主题版本, "请输入主题版本！"},
      {window.编辑框系统版本, "请输入系统版本！"},
  };
  for (const auto& check : required) {
    if (check.field->text().isEmpty()) {
      window.dialogs.warning("保存"_text, textFromUtf8(check.message));
      check.field->setFocus();
      return;
    }
  }
  // Whatever else the file held is written back with the fields.
  ThemeDescription d = window.loadedDescription;
  if (d.fault != ReadFault::None && !window.dialogs.question("保存"_text, readFaultQuestion(descriptionPath(window), d.fault), true))
    return;
  d.title = fromQString(window.编辑框主题名称->text());
  d.author = fromQString(window.编辑框主题作者->text());
  d.version = fromQString(window.编辑框主题版本->text());
  d.uiVersion = fromQString(window.编辑框系统版本->text());
  d.resolution = fromQString(window.编辑框分辨率->text());
  if (writeWholeFile(descriptionPath(window), utf8FileBytes(formatDescription(d)))) {
    // Only the fault is reset, so the next save doesn't ask again. The five older texts left in
    // loadedDescription do no harm, as each save replaces them from the fields.
    window.loadedDescription.fault = ReadFault::None;  // the file now holds what the page shows
    window.dialogs.information("保存"_text, "保存description.xml成功！"_text);
  } else
    window.dialogs.error("保存"_text, "保存description.xml失败！"_text);
}

}  // namespace quillora
