#include "project/description_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/main_window.h"
#include "project/description.h"
#include "project/encoding.h"
#include "project/files.h"
#include "project/project_files.h"
#include "shell/path_label_qt.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"

namespace quillora {

DescriptionPage::DescriptionPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("页基本信息"));
  表单区 = scrollingForm(this, QSize(80 + 192 + 8, 216 + 24 + 8), [this] { placeForm(); });
  QWidget* form = 表单区;
  标签基本信息 = placed(new DoubleClickLabel(form), "标签基本信息", 16, 30, 432, 16);
  elideInMiddle(标签基本信息);
  标签1 = formLabel(form, "标签1", "主题名称：", 16, 58, 64, 16);
  编辑框主题名称 = formEditBox(form, "编辑框主题名称", 80, 56, 50, false);
  标签2 = formLabel(form, "标签2", "主题作者：", 16, 90, 64, 16);
  编辑框主题作者 = formEditBox(form, "编辑框主题作者", 80, 88, 50, false);
  标签3 = formLabel(form, "标签3", "主题版本：", 16, 122, 64, 16);
  编辑框主题版本 = formEditBox(form, "编辑框主题版本", 80, 120, 50, false);
  标签4 = formLabel(form, "标签4", "系统版本：", 16, 154, 64, 16);
  编辑框系统版本 = formEditBox(form, "编辑框系统版本", 80, 152, 1, true);
  标签6 = formLabel(form, "标签6", "分 辨 率：", 16, 186, 64, 16);
  编辑框分辨率 = formEditBox(form, "编辑框分辨率", 80, 184, 100, true);
  按钮保存摘要 = formButton(form, "按钮保存摘要", "保存", 80, 216);
  按钮刷新摘要 = formButton(form, "按钮刷新摘要", "刷新", 160, 216);
  saved_ = fieldTexts();
  for (QLineEdit* field : {编辑框主题名称, 编辑框主题作者, 编辑框主题版本, 编辑框系统版本, 编辑框分辨率}) {
    connect(field, &QLineEdit::textChanged, this, [this] {
      const bool unsaved = hasUnsavedEdits();
      if (unsaved == wasUnsaved_) return;
      wasUnsaved_ = unsaved;
      emit unsavedChanged();
    });
  }
}

QStringList DescriptionPage::fieldTexts() const {
  return {编辑框主题名称->text(), 编辑框主题作者->text(), 编辑框主题版本->text(), 编辑框系统版本->text(),
          编辑框分辨率->text()};
}

bool DescriptionPage::hasUnsavedEdits() const { return fieldTexts() != saved_; }

void DescriptionPage::markSaved() {
  saved_ = fieldTexts();
  if (!wasUnsaved_) return;
  wasUnsaved_ = false;
  emit unsavedChanged();
}

// The form's places count from the top of the tab control, the page's own
// coordinates from below its tab bar.
void DescriptionPage::placeForm() {
  if (!按钮刷新摘要) return;  // still being built
  const int top = formTopInTabControl(this);
  if (表单区->minimumHeight() != 216 + 24 + 8 - top) 表单区->setMinimumHeight(216 + 24 + 8 - top);
  const struct {
    QWidget* widget;
    int x, formY;
  } places[] = {
      {标签基本信息, 16, 30}, {标签1, 16, 58},   {编辑框主题名称, 80, 56}, {标签2, 16, 90},
      {编辑框主题作者, 80, 88}, {标签3, 16, 122}, {编辑框主题版本, 80, 120}, {标签4, 16, 154},
      {编辑框系统版本, 80, 152}, {标签6, 16, 186}, {编辑框分辨率, 80, 184}, {按钮保存摘要, 80, 216},
      {按钮刷新摘要, 160, 216},
  };
  for (const auto& place : places) place.widget->move(place.x, place.formY - top);
}

void loadDescription(MainWindow& window) {
  DescriptionPage& page = *window.页基本信息();
  const Text path = descriptionPath(window.state.projectFolder);
  page.标签基本信息->setText(toQString("基本信息文件："_text + path));
  const ThemeDescription d = readDescriptionFile(path);
  page.loadedDescription = d;
  QLabel* status = window.状态条1窗格1;
  Text shown;
  if (d.fault != ReadFault::None) shown = readFaultStatus(path, d.fault);
  if (d.repairs.count > 0) shown += (shown.empty() ? "" : "；"_text) + xml::repairsStatus(path, d.repairs);
  if (!shown.empty())
    status->setText(toQString(shown));
  else if (status->text().contains(toQString(path)))
    status->clear();  // that file reads whole now
  page.编辑框主题名称->setText(toQString(d.title));
  page.编辑框主题作者->setText(toQString(d.author));
  page.编辑框主题版本->setText(toQString(d.version));
  page.编辑框系统版本->setText(toQString(d.uiVersion));
  page.编辑框分辨率->setText(toQString(d.resolution));
  page.markSaved();
  window.分组框编辑()->show();
}

bool saveDescription(MainWindow& window) {
  DescriptionPage& page = *window.页基本信息();
  const struct {
    QLineEdit* field;
    const char* message;
  } required[] = {
      {page.编辑框主题名称, "请输入主题名称！"},
      {page.编辑框主题作者, "请输入主题作者！"},
      {page.编辑框主题版本, "请输入主题版本！"},
      {page.编辑框系统版本, "请输入系统版本！"},
  };
  for (const auto& check : required) {
    if (check.field->text().isEmpty()) {
      window.dialogs.warning("保存"_text, textFromUtf8(check.message));
      check.field->setFocus();
      return false;
    }
  }
  // Whatever else the file held is written back with the fields.
  ThemeDescription d = page.loadedDescription;
  if (d.fault != ReadFault::None &&
      !window.dialogs.question("保存"_text, readFaultQuestion(descriptionPath(window.state.projectFolder), d.fault), true))
    return false;
  d.title = fromQString(page.编辑框主题名称->text());
  d.author = fromQString(page.编辑框主题作者->text());
  d.version = fromQString(page.编辑框主题版本->text());
  d.uiVersion = fromQString(page.编辑框系统版本->text());
  d.resolution = fromQString(page.编辑框分辨率->text());
  const Text path = descriptionPath(window.state.projectFolder);
  const Text saved = formatDescription(d);
  if (!writeWholeFile(path, utf8FileBytes(saved))) {
    window.dialogs.error("保存"_text, "保存description.xml失败！"_text);
    return false;
  }
  // What was mended stays said; a plain save says so for a moment.
  if (d.repairs.count > 0) window.状态条1窗格1->setText(toQString(xml::repairedStatus(path, d.repairs.count)));
  else showPassingStatus(window, "已保存 "_text + path);
  page.loadedDescription = parseDescription(saved);  // the file now holds what the page shows
  page.markSaved();
  return true;
}

}  // namespace quillora
