/*
 * Shows a project's description.xml as an editable form and writes it back. loadDescription reads
 * the file into loadedDescription and then into the widgets; saveDescription checks the widgets,
 * lays their texts over a copy of loadedDescription and writes the result. Unsaved edits are found
 * by comparing the current field texts with the snapshot in saved_, and unsavedChanged is emitted
 * when that answer flips. loadedDescription, saved_ and shownDescription_ must describe the same
 * file contents, so a load or a successful save renews all three.
 */
#include "project/description_page.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "project/description.h"
#include "project/encoding.h"
#include "project/files.h"
#include "project/project_files.h"
#include "shell/path_label_qt.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "shell/window_services_qt.h"

namespace quillora {

namespace {

// The locale table ends the form; it grows with the page below that.
constexpr int kTableTop = 368, kTableHeight = 128, kFormBottom = kTableTop + kTableHeight + 8;

// The locales a new row offers first, in this order.
constexpr const char* kUsualLocales[] = {"zh_CN", "en_US", "zh_TW"};

// A cell may have no item, as when insertRow has just announced a new row and its items are still
// to be set; such a cell reads as empty text.
QString cellText(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

DescriptionPage::DescriptionPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("页基本信息"));
  表单区 = scrollingForm(this, QSize(80 + 192 + 8, kFormBottom), [this] { placeForm(); });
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
  编辑框系统版本 = formEditBox(form, "编辑框系统版本", 80, 152, 3, true);
  标签6 = formLabel(form, "标签6", "分 辨 率：", 16, 186, 64, 16);
  编辑框分辨率 = formEditBox(form, "编辑框分辨率", 80, 184, 100, true);
  按钮保存摘要 = formButton(form, "按钮保存摘要", "保存", 80, 216);
  按钮刷新摘要 = formButton(form, "按钮刷新摘要", "刷新", 160, 216);
  标签7 = formLabel(form, "标签7", "设 计 师：", 16, 258, 64, 16);
  编辑框设计师 = formEditBox(form, "编辑框设计师", 80, 256, 50, false);
  标签8 = formLabel(form, "标签8", "主题描述：", 16, 290, 64, 16);
  编辑框主题描述 = placed(new QPlainTextEdit(form), "编辑框主题描述", 80, 288, 192, 64);
  编辑框主题描述->setTabChangesFocus(true);
  标签9 = formLabel(form, "标签9", "多 语 言：", 16, kTableTop + 2, 64, 16);
  表格多语言 = placed(new QTableWidget(0, 5, form), "表格多语言", 80, kTableTop, 192, kTableHeight);
  表格多语言->setHorizontalHeaderLabels({"语言", "主题名称", "主题作者", "设计师", "主题描述"});
  表格多语言->verticalHeader()->hide();
  表格多语言->horizontalHeader()->setStretchLastSection(true);
  表格多语言->setSelectionBehavior(QAbstractItemView::SelectRows);
  表格多语言->setSelectionMode(QAbstractItemView::SingleSelection);
  表格多语言->setTabKeyNavigation(false);
  按钮添加语言 = formButton(form, "按钮添加语言", "添加", 16, kTableTop + 24);
  按钮删除语言 = formButton(form, "按钮删除语言", "删除", 16, kTableTop + 56);
  for (QPushButton* button : {按钮添加语言, 按钮删除语言}) button->resize(56, 24);
  // The snapshot is taken before the signals are connected, so whatever the new widgets hold
  // counts as saved and building the form raises no edit.
  saved_ = fieldTexts();
  for (QLineEdit* field : {编辑框主题名称, 编辑框主题作者, 编辑框主题版本, 编辑框系统版本, 编辑框分辨率, 编辑框设计师})
    connect(field, &QLineEdit::textChanged, this, &DescriptionPage::noteEdit);
  connect(编辑框主题描述, &QPlainTextEdit::textChanged, this, &DescriptionPage::noteEdit);
  // The table is watched through its model: typing in a cell arrives as dataChanged, while adding
  // and removing rows arrive as their own signals.
  QAbstractItemModel* rows = 表格多语言->model();
  connect(rows, &QAbstractItemModel::dataChanged, this, &DescriptionPage::noteEdit);
  connect(rows, &QAbstractItemModel::rowsInserted, this, &DescriptionPage::noteEdit);
  connect(rows, &QAbstractItemModel::rowsRemoved, this, &DescriptionPage::noteEdit);
  connect(按钮添加语言, &QPushButton::clicked, this, &DescriptionPage::addLocaleRow);
  connect(按钮删除语言, &QPushButton::clicked, this, &DescriptionPage::removeLocaleRow);
  connect(标签基本信息, &DoubleClickLabel::doubleClicked, this, &DescriptionPage::descriptionOpenRequested);
  connect(按钮保存摘要, &QPushButton::clicked, this, &DescriptionPage::saveRequested);
  connect(按钮刷新摘要, &QPushButton::clicked, this, &DescriptionPage::reloadRequested);
}

// Flattens the form into one list that can be compared in a single step: seven field texts, then
// the cells row by row, then the row count. Two locale rows give 7 + 10 + 1 = 18 entries.
QStringList DescriptionPage::fieldTexts() const {
  QStringList texts = {编辑框主题名称->text(), 编辑框主题作者->text(), 编辑框主题版本->text(),
                       编辑框系统版本->text(), 编辑框分辨率->text(),   编辑框设计师->text(),
                       编辑框主题描述->toPlainText()};
  for (int row = 0; row < 表格多语言->rowCount(); ++row)
    for (int column = 0; column < 表格多语言->columnCount(); ++column) texts << cellText(表格多语言, row, column);
  texts << QString::number(表格多语言->rowCount());  // rows of empty cells count too
  return texts;
}

bool DescriptionPage::hasUnsavedEdits() const { return fieldTexts() != saved_; }

// Runs on each change but emits only when the answer flips. Typing one letter into a saved form
// emits once, further letters emit nothing, and deleting them all emits again because the texts
// match saved_ once more.
void DescriptionPage::noteEdit() {
  const bool unsaved = hasUnsavedEdits();
  if (unsaved == wasUnsaved_) return;
  wasUnsaved_ = unsaved;
  emit unsavedChanged();
}

void DescriptionPage::markSaved() {
  saved_ = fieldTexts();
  // Read back from the box rather than taken from the loaded text, because takeExtras compares it
  // with what the box returns later.
  shownDescription_ = 编辑框主题描述->toPlainText();
  if (!wasUnsaved_) return;
  wasUnsaved_ = false;
  emit unsavedChanged();
}

// Replaces the table's rows instead of merging them. The order of the five texts must match the
// column headers and the same list in takeExtras, or texts would change places on a save.
void DescriptionPage::showExtras(const ThemeDescription& d) {
  编辑框设计师->setText(toQString(d.designer));
  编辑框主题描述->setPlainText(toQString(d.description));
  表格多语言->setRowCount(0);
  for (const LocaleTexts& locale : d.locales) {
    const int row = 表格多语言->rowCount();
    表格多语言->insertRow(row);
    const Text* texts[] = {&locale.locale, &locale.title, &locale.author, &locale.designer, &locale.description};
    for (int column = 0; column < 5; ++column)
      表格多语言->setItem(row, column, new QTableWidgetItem(toQString(*texts[column])));
  }
}

void DescriptionPage::takeExtras(ThemeDescription& d) const {
  d.designer = fromQString(编辑框设计师->text());
  // The box shows line breaks its own way: untouched, it keeps the file's.
  const QString description = 编辑框主题描述->toPlainText();
  // If the file held "a\r\nb", the box gives back "a\nb"; while that still equals
  // shownDescription_, the loaded text with its own line breaks is used. This needs
  // loadedDescription to be the description that is on show.
  d.description = description == shownDescription_ ? loadedDescription.description : fromQString(description);
  // The rows on show replace the whole list, so a removed row disappears from d and an added one
  // appears; a blank row is passed on too.
  d.locales.clear();
  for (int row = 0; row < 表格多语言->rowCount(); ++row) {
    LocaleTexts locale;
    Text* texts[] = {&locale.locale, &locale.title, &locale.author, &locale.designer, &locale.description};
    for (int column = 0; column < 5; ++column) *texts[column] = fromQString(cellText(表格多语言, row, column));
    d.locales.push_back(std::move(locale));
  }
}

// Stops at the first row that fails. A row blank in all five columns passes.
bool DescriptionPage::checkLocales(const std::function<void(const Text& message)>& warn) {
  for (int row = 0; row < 表格多语言->rowCount(); ++row) {
    const QString locale = cellText(表格多语言, row, 0);
    Text message;
    if (locale.isEmpty()) {
      for (int column = 1; column < 5; ++column)
        if (!cellText(表格多语言, row, column).isEmpty()) message = "请输入语言！"_text;
    } else {
      // Only earlier rows are compared, so a repeat is reported on the later one: with zh_CN,
      // en_US, zh_CN the third row gets the warning and the focus. The comparison is exact,
      // including case.
      for (int earlier = 0; earlier < row; ++earlier)
        if (cellText(表格多语言, earlier, 0) == locale) message = "语言"_text + fromQString(locale) + "重复！"_text;
    }
    if (message.empty()) continue;
    warn(message);
    表格多语言->setCurrentCell(row, 0);
    表格多语言->setFocus();
    return false;
  }
  return true;
}

// Must run before the table is checked or read, since cellText sees the items and not the text in
// an open editor. The current cell is put back afterwards.
void DescriptionPage::commitTyping() {
  const QModelIndex at = 表格多语言->currentIndex();
  if (!at.isValid()) return;
  表格多语言->setCurrentIndex(QModelIndex());  // leaving the cell commits what its editor holds
  表格多语言->setCurrentIndex(at);
}

void DescriptionPage::addLocaleRow() {
  QString locale;
  for (const char* usual : kUsualLocales) {
    const QString candidate = QString::fromLatin1(usual);
    // The empty test on locale keeps the first free candidate: with zh_CN in the table en_US is
    // offered, and with all three present the locale stays empty for the user to type.
    if (表格多语言->findItems(candidate, Qt::MatchExactly).isEmpty() && locale.isEmpty()) locale = candidate;
  }
  const int row = 表格多语言->rowCount();
  表格多语言->insertRow(row);
  // Every column gets an item, so currentItem below has one to edit whichever column becomes
  // current.
  for (int column = 0; column < 5; ++column)
    表格多语言->setItem(row, column, new QTableWidgetItem(column == 0 ? locale : QString()));
  // A row offered a locale is ready for its title.
  表格多语言->setCurrentCell(row, locale.isEmpty() ? 0 : 1);
  表格多语言->setFocus();
  表格多语言->editItem(表格多语言->currentItem());
}

void DescriptionPage::removeLocaleRow() {
  // The row is -1 when no cell is current, and then nothing is removed.
  const int row = 表格多语言->currentRow();
  if (row >= 0) 表格多语言->removeRow(row);
}

// The form's places count from the top of the tab control, the page's own
// coordinates from below its tab bar.
void DescriptionPage::placeForm() {
  if (!按钮刷新摘要) return;  // still being built
  const int top = formTopInTabControl(this);
  // The form's bottom is 368 + 128 + 8 = 504 from the top of the tab control; with a top of 30 the
  // form area needs at least 474.
  if (表单区->minimumHeight() != kFormBottom - top) 表单区->setMinimumHeight(kFormBottom - top);
  // These positions repeat the ones given in the constructor, so a control that moves must be
  // changed in both places.
  const struct {
    QWidget* widget;
    int x, formY;
  } places[] = {
      {标签基本信息, 16, 30}, {标签1, 16, 58},   {编辑框主题名称, 80, 56}, {标签2, 16, 90},
      {编辑框主题作者, 80, 88}, {标签3, 16, 122}, {编辑框主题版本, 80, 120}, {标签4, 16, 154},
      {编辑框系统版本, 80, 152}, {标签6, 16, 186}, {编辑框分辨率, 80, 184}, {按钮保存摘要, 80, 216},
      {按钮刷新摘要, 160, 216},   {标签7, 16, 258},   {编辑框设计师, 80, 256},   {标签8, 16, 290},
      {编辑框主题描述, 80, 288}, {标签9, 16, kTableTop + 2}, {表格多语言, 80, kTableTop},
      {按钮添加语言, 16, kTableTop + 24}, {按钮删除语言, 16, kTableTop + 56},
  };
  // With a top of 30, a field at form position 56 lands at 26 in the form area.
  for (const auto& place : places) place.widget->move(place.x, place.formY - top);
  // The description and the locale table take the page's width, the table its height too.
  const int wide = std::max(192, 表单区->width() - 80 - 16);
  编辑框主题描述->resize(wide, 编辑框主题描述->height());
  // Uses the table's y after the loop above has moved it; computed earlier, the height would come
  // from the old position.
  表格多语言->resize(wide, std::max(kTableHeight, 表单区->height() - 16 - 表格多语言->y()));
}

void DescriptionPage::setFileText(const Text& text) { 标签基本信息->setText(toQString(text)); }

// Setting the fields fires noteEdit, which may report unsaved edits halfway through; markSaved at
// the end settles the state. The caller sets loadedDescription to the same description, which
// takeExtras relies on.
void DescriptionPage::showDescription(const ThemeDescription& d) {
  编辑框主题名称->setText(toQString(d.title));
  编辑框主题作者->setText(toQString(d.author));
  编辑框主题版本->setText(toQString(d.version));
  编辑框系统版本->setText(toQString(d.uiVersion));
  编辑框分辨率->setText(toQString(d.resolution));
  showExtras(d);
  markSaved();
}

// Only what the form shows is overwritten, so anything else already in d survives. That is why
// saveDescription passes a copy of loadedDescription.
void DescriptionPage::takeDescription(ThemeDescription& d) const {
  d.title = fromQString(编辑框主题名称->text());
  d.author = fromQString(编辑框主题作者->text());
  d.version = fromQString(编辑框主题版本->text());
  d.uiVersion = fromQString(编辑框系统版本->text());
  d.resolution = fromQString(编辑框分辨率->text());
  takeExtras(d);
}

// Tests in form order and stops at the first empty field, so one warning appears at a time.
// Resolution, designer and description may be empty, and a field of spaces counts as filled.
bool DescriptionPage::checkRequired(const std::function<void(const Text& message)>& warn) {
  const struct {
    QLineEdit* field;
    const char* message;
  } required[] = {
      {编辑框主题名称, "请输入主题名称！"},
      {编辑框主题作者, "请输入主题作者！"},
      {编辑框主题版本, "请输入主题版本！"},
      {编辑框系统版本, "请输入系统版本！"},
  };
  for (const auto& check : required) {
    if (check.field->text().isEmpty()) {
      warn(textFromUtf8(check.message));
      check.field->setFocus();
      return false;
    }
  }
  return true;
}

void DescriptionPage::fitWidths(int labelWidth) { 标签基本信息->resize(labelWidth, 标签基本信息->height()); }

// Replaces whatever the form holds without asking about unsaved edits, so a caller that wants to
// keep them must check hasUnsavedEdits first.
void loadDescription(DescriptionPage& page, WindowServices& shell) {
  const Text path = descriptionPath(shell.state.projectFolder);
  page.setFileText("基本信息文件："_text + path);
  const ThemeDescription d = readDescriptionFile(path);
  page.loadedDescription = d;
  QLabel* status = shell.statusPane;
  Text shown;
  if (d.fault != ReadFault::None) shown = readFaultStatus(path, d.fault);
  // A fault and repairs can both be present; they are then joined by "；" into one status line.
  if (d.repairs.count > 0) shown += (shown.empty() ? "" : "；"_text) + xml::repairsStatus(path, d.repairs);
  if (!shown.empty())
    status->setText(toQString(shown));
  else if (status->text().contains(toQString(path)))
    status->clear();  // that file reads whole now
  page.showDescription(d);
}

// Returns false when a check fails, the question is declined or the write fails. In each case
// loadedDescription and saved_ stay as they were, so the edits still count as unsaved.
bool saveDescription(DescriptionPage& page, WindowServices& shell) {
  page.commitTyping();
  const auto warn = [&](const Text& message) { shell.dialogs.warning("保存"_text, message); };
  if (!page.checkRequired(warn) || !page.checkLocales(warn)) return false;
  // Whatever else the file held is written back with the fields.
  ThemeDescription d = page.loadedDescription;
  // After a faulty read the loaded description may lack part of the file, so overwriting it needs
  // the user's consent.
  if (d.fault != ReadFault::None &&
      !shell.dialogs.question("保存"_text, readFaultQuestion(descriptionPath(shell.state.projectFolder), d.fault), true))
    return false;
  page.takeDescription(d);
  const Text path = descriptionPath(shell.state.projectFolder);
  // Kept in a variable because the same text is both written and parsed back below.
  const Text saved = formatDescription(d);
  if (!writeWholeFile(path, utf8FileBytes(saved))) {
    shell.dialogs.error("保存"_text, "保存description.xml失败！"_text);
    return false;
  }
  // What was mended stays said; a plain save says so for a moment.
  if (d.repairs.count > 0) shell.statusPane->setText(toQString(xml::repairedStatus(path, d.repairs.count)));
  else showPassingStatus(shell, "已保存 "_text + path);
  // The next save then starts from what was written, not from the earlier read. markSaved has to
  // follow, so that shownDescription_ pairs with the new description text.
  page.loadedDescription = parseDescription(saved);  // the file now holds what the page shows
  page.markSaved();
  return true;
}

}  // namespace quillora
