/*
 * Tests the style page by working its real widgets over component files in a scratch project. The
 * fixture writes a theme_values.xml, opens the project and picks the component from the drop-down
 * list; the tests then press buttons, fill the entry dialog and read the results from the list
 * model, the status bar and the bytes on disk. Message boxes go through a fake: fake.answers is
 * set before a step that asks, and fake.shown holds what was shown until a test clears it.
 * Component folders have to exist before the project is opened, or the items have to be refreshed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QtTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/entry_editing_commands.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;

// A row as the list shows it, in UTF-8: name, kind, value, scope.
using Row = std::array<std::string, 4>;
using Rows = std::vector<Row>;

// The UTF-8 byte order mark, kept as a std::string so that it can be joined to literals with a
// plus sign.
const std::string kBom = "\xEF\xBB\xBF";

QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Asks the model and not the painted widget, so a colour or an alignment can be read through its
// role as easily as the text.
QVariant cell(const QTableView* list, int row, int column, int role = Qt::DisplayRole) {
  return list->model()->index(row, column).data(role);
}
int rowCount(const QTableView* list) { return list->model()->rowCount(); }

// Takes the display text of the four columns, so one comparison with a Rows value covers the
// number of rows, their order and their wording.
Rows shownRows(const QTableView* list) {
  Rows rows;
  for (int r = 0; r < rowCount(list); ++r) {
    Row row;
    for (int c = 0; c < 4; ++c) row[static_cast<std::size_t>(c)] = cell(list, r, c).toString().toStdString();
    rows.push_back(row);
  }
  return rows;
}

// Builds the bytes a save is expected to write: the byte order mark, CRLF line ends, four spaces
// before an entry and no line break after the closing root element. A scope other than "android"
// gives no package attribute here and values are not escaped, so it suits rows that need neither.
// With no rows it gives the header and an empty root element.
std::string fileOf(const Rows& rows) {
  std::string text = kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n";
  for (const Row& r : rows)
    text += "    <" + r[1] + " name=\"" + r[0] + "\"" + (r[3] == "android" ? " package=\"android\"" : "") + ">" + r[2] +
            "</" + r[1] + ">\r\n";
  return text + "</MIUI_Theme_Values>";
}

// Sets up a project folder below the test's program folder, with an empty description.xml as the
// file that gets opened. Each test adds its own component folders.
struct StyleFixture : test::TestWindow {
  fs::path project;

  StyleFixture() {
    project = programDir.path() / "themes" / "mytheme";
    test::writeBytes(project / "description.xml", "");
  }
  // Runs before the base class takes the window down, so dialogs waiting for deletion go while
  // their parent still exists.
  ~StyleFixture() { flushDeletes(); }

  MainWindow& w() { return *window; }
  QTableView* list() { return control<QTableView>(window->页样式编辑(), "超级列表框样式条目"); }
  QComboBox* selector() { return control<QComboBox>(window->页样式编辑(), "组合框样式目录"); }

  void writeComponent(const std::string& name, const std::string& bytes) {
    test::writeBytes(project / name / "theme_values.xml", bytes);
  }
  void open() { openProject(*window, (project / "description.xml").string()); }

  // As the user does it: picks the item from the drop-down list.
  void choose(const std::string& shown) {
    // The match minds letter case, and the items show lower-cased folder names, so the lower-cased
    // name has to be passed. An ASSERT that fails leaves this helper alone, and the test goes on
    // with the old selection.
    int index = selector()->findText(q(shown), Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_NE(index, -1) << shown;
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is emitted by hand, after the new index is in place for the handler to read.
    selector()->setCurrentIndex(index);
    emit selector()->activated(index);
  }

  // A closed dialog can stay a child of the window until its deferred deletion runs, so the
  // visible one is looked for. Null means that none is open.
  EntryWindow* dialog() {
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // Carries out pending deleteLater calls at once, as the tests do not return to an event loop
  // that would do it. Pointers to closed dialogs are invalid afterwards.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Fills every box of the open dialog and presses OK.
  void commit(const std::string& name, const std::string& kind, const std::string& value, const std::string& scope) {
    // Kind and scope are set as free text and not picked from their lists, so words the lists lack
    // can be tried. The click may close the dialog, so d is not used after it; after a warning or
    // a No the dialog stays open.
    EntryWindow* d = dialog();
    ASSERT_NE(d, nullptr);
    control<QLineEdit>(d, "编辑框条目名称")->setText(q(name));
    control<QComboBox>(d, "组合框条目类型")->setEditText(q(kind));
    control<QLineEdit>(d, "编辑框条目值")->setText(q(value));
    control<QComboBox>(d, "组合框作用范围")->setEditText(q(scope));
    control<QPushButton>(d, "按钮确定")->click();
  }
  void add(const Row& r) {
    control<QPushButton>(window->页样式编辑(), "按钮添加条目")->click();
    commit(r[0], r[1], r[2], r[3]);
  }
  // The button works on the selected row, so the selection has to come first. commit then
  // overwrites the four boxes, which means that what the dialog was filled with plays no part
  // here.
  void edit(int row, const Row& r) {
    list()->selectRow(row);
    control<QPushButton>(window->页样式编辑(), "按钮编辑条目")->click();
    commit(r[0], r[1], r[2], r[3]);
  }
  void save() { control<QPushButton>(window->页样式编辑(), "按钮保存项目")->click(); }
  // Raw bytes, so that line ends, the mark and the encoding can be compared as well as the text.
  std::string savedBytes(const std::string& component) {
    return test::readBytes(project / component / "theme_values.xml");
  }
  // Takes the folder name as it is on disk, which may differ in letter case from the name in the
  // selector.
  Text pathText(const std::string& shown) { return (project / shown / "theme_values.xml").string(); }
};

// A component file as themes carry it: LF line ends, comments, extra attributes,
// mixed-case element names, string arrays; with the rows the scan gives.
std::pair<std::string, Rows> realThemeFile(int count) {
  // The kind goes by i % 7 and the form by i % 5. As 7 and 5 share no factor, 35 entries in a row
  // cover every pairing, and 350 do so ten times. The fifth form gives no row, so 350 entries make
  // 280 rows.
  const char* kinds[] = {"color", "integer", "string", "bool", "item", "drawable", "dimen"};
  std::string file = kBom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made for the test -->\n"
                            "<MIUI_Theme_Values xmlns:tools=\"http://schemas.android.com/tools\">\n";
  Rows rows;
  for (int i = 0; i < count; ++i) {
    const std::string kind = kinds[i % 7];
    const std::string n = std::to_string(i);
    std::string value;
    // Even numbers give six digits and odd ones eight: entry 0 becomes #100000 and entry 7 becomes
    // #ff100007.
    if (kind == "color") value = (i % 2 ? "#ff" : "#") + std::to_string(100000 + i);
    if (kind == "integer") value = n;
    // The list shows what a phone reads: the references decoded.
    if (kind == "string") value = "文字 " + n + " &amp; &lt;b&gt;";
    if (kind == "bool") value = i % 2 ? "true" : "false";
    if (kind == "item") value = "0." + n;
    if (kind == "drawable") value = "@drawable/icon_" + n;
    if (kind == "dimen") value = n + ".5dip";
    const std::string shown = kind == "string" ? "文字 " + n + " & <b>" : value;
    const std::string name = kind + "_名称_" + n;
    // Kept apart from kind so that the fourth form can change the spelling in the file while the
    // row still expects lower case: entry 3 is written Bool and listed as bool.
    std::string element = kind;
    switch (i % 5) {
      case 0:
        file += "    <" + element + " name=\"" + name + "\">" + value + "</" + element + ">\n";
        rows.push_back({name, kind, shown, ""});
        break;
      case 1:
        file += "    <" + element + " name=\"" + name + "\" package=\"android\">" + value + "</" + element + ">\n";
        rows.push_back({name, kind, shown, "android"});
        break;
      case 2:
        // Here package comes before name, so attributes must be found by name and not by position.
        // The translatable attribute has no column in the list, yet a save has to keep it.
        file += "    <" + element + " package=\"com.miui.home\" name=\"" + name + "\" translatable=\"false\">" + value +
                "</" + element + ">\n";
        rows.push_back({name, kind, shown, "com.miui.home"});
        break;
      case 3:
        element[0] = static_cast<char>(std::toupper(element[0]));
        file += "    <" + element + " name=\"" + name + "\">" + value + "</" + element + ">\n";
        rows.push_back({name, kind, shown, ""});
        break;
      case 4:  // a commented-out entry is no row, and stays a comment
        file += "    <!-- <" + element + " name=\"" + name + "\">" + value + "</" + element + "> -->\n";
        break;
    }
    // A string array follows entries 0, 50, 100 and so on. Nothing is added to rows for it,
    // because the list is expected to leave it out.
    if (i % 50 == 0)
      file += "    <string-array name=\"array_" + n + "\">\n        <item>one</item>\n        <item>two</item>\n"
              "    </string-array>\n";
  }
  file += "</MIUI_Theme_Values>\n";
  return {file, rows};
}

// One file goes through load, edit, add, delete, save and reload, while rows is changed by hand
// alongside as the expected list.
TEST(StyleEditingWindow, ARealThemeFileLoadsIsEditedSavesAndLoadsBack) {
  StyleFixture f;
  auto [file, rows] = realThemeFile(350);
  f.writeComponent("com.android.systemui", file);
  f.open();
  f.choose("com.android.systemui");
  EXPECT_EQ(control<DoubleClickLabel>(f.w().页样式编辑(), "标签样式文件")->text().toStdString(),
            "样式文件：" + f.pathText("com.android.systemui"));
  ASSERT_EQ(shownRows(f.list()), rows);

  // Entry 3 was written as Bool, with the value true and no package. The edit changes value and
  // scope, and the saved element is looked for below in its lower-case spelling.
  f.edit(3, {rows[3][0], "bool", "false", "android"});
  rows[3] = {rows[3][0], "bool", "false", "android"};
  f.add({"新条目", "string", "值 with <b>", ""});
  rows.push_back({"新条目", "string", "值 with <b>", ""});
  f.list()->selectRow(0);
  // The answer has to be ready before the click, since the page asks before it deletes.
  f.fake.answers = {true};
  control<QPushButton>(f.w().页样式编辑(), "按钮删除条目")->click();
  rows.erase(rows.begin());
  ASSERT_EQ(shownRows(f.list()), rows);
  EXPECT_TRUE(f.list()->selectionModel()->selectedIndexes().isEmpty());  // nothing else gets selected

  f.fake.shown.clear();
  f.save();
  EXPECT_TRUE(f.fake.shown.empty()) << "a save that worked asks nothing";
  EXPECT_EQ(f.w().状态条1窗格1->text(), toQString("已保存 "_text + f.pathText("com.android.systemui")));
  // What was not a row is written back; the deleted row takes none of it along.
  const std::string saved = f.savedBytes("com.android.systemui");
  // The search resumes one character on, so overlapping hits are counted too.
  const auto count = [](const std::string& in, const std::string& what) {
    int n = 0;
    for (std::size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
  };
  // Equal counts before and after show that none of these pieces was lost or doubled. With 350
  // entries there are 70 commented-out ones and 7 string arrays.
  for (const char* kept : {"<!-- <", "<string-array", "<item>one</item>", " translatable=\"false\">"})
    EXPECT_EQ(count(saved, kept), count(file, kept)) << kept;
  // The file was written with LF line ends, so this one piece checks the change to CRLF as well as
  // the kept comment and the kept attribute of the root element.
  EXPECT_EQ(count(saved, "<!-- made for the test -->\r\n<MIUI_Theme_Values xmlns:tools=\"http://schemas.android.com/tools\">"), 1);
  EXPECT_EQ(count(saved, "name=\"color_名称_0\""), 0);
  EXPECT_EQ(count(saved, "<bool name=\"bool_名称_3\" package=\"android\">false</bool>"), 1);
  // A "<" that opens no element is the character; unedited values keep their bytes.
  EXPECT_EQ(count(saved, "    <string name=\"新条目\">值 with &lt;b></string>\r\n</MIUI_Theme_Values>"), 1);
  EXPECT_EQ(count(saved, " &amp; &lt;b&gt;</"), count(file, " &amp; &lt;b&gt;</"));
  EXPECT_EQ(shownRows(f.list()), rows);  // saving leaves the rows as they are

  // Removed straight in the model, so no question comes up. The reload then reads the file that
  // was just saved, which makes the comparison below a check of the whole round trip.
  f.list()->model()->removeRow(0);  // an unsaved change, discarded by the reload
  control<QPushButton>(f.w().页样式编辑(), "按钮刷新条目")->click();
  EXPECT_EQ(shownRows(f.list()), rows);
}

TEST(StyleEditingWindow, TheSelectorListsComponentsByTheirLowerCasedNames) {
  StyleFixture f;
  // temp and Temp are two folders only where the file system tells letter case apart, and they
  // show as two equal items. Wallpaper and FONTS do not appear in the set expected below.
  for (const char* folder : {"Wallpaper", "FONTS", "temp", "Temp", "Framework-Res", "com.miui.home"})
    fs::create_directories(f.project / folder);
  f.writeComponent("Framework-Res", kBom + "<color name=\"accent\">#ff0000</color>");
  f.open();
  QStringList shown;
  for (int i = 0; i < f.selector()->count(); ++i) shown << f.selector()->itemText(i);
  shown.sort();  // the listing order is the file system's; the set is what matters here
  EXPECT_EQ(shown, QStringList({"com.miui.home", "framework-res", "temp", "temp"}));
  EXPECT_EQ(f.selector()->currentIndex(), -1);
  EXPECT_EQ(control<DoubleClickLabel>(f.w().页样式编辑(), "标签样式文件")->text(), "请从列表中选择要编辑的项目！");

  // The shown name is lower-cased; the file is still found in its own folder.
  f.choose("framework-res");
  EXPECT_EQ(control<DoubleClickLabel>(f.w().页样式编辑(), "标签样式文件")->text().toStdString(),
            "样式文件：" + f.pathText("Framework-Res"))
      << "the label names the folder as it is on disk";
  ASSERT_EQ(shownRows(f.list()), Rows({{"accent", "color", "#ff0000", ""}}));
  // A path built from the shown name would miss the real folder, so both spellings are looked for
  // on disk after the save.
  f.save();
  EXPECT_TRUE(fs::exists(f.project / "Framework-Res" / "theme_values.xml"));
  EXPECT_FALSE(fs::exists(f.project / "framework-res"));

  // Refreshing the items shows the new set and drops the loaded rows without asking.
  fs::create_directories(f.project / "com.android.mms");
  fs::remove_all(f.project / "com.miui.home");
  // Cleared here so that the last check of the test speaks for the refresh alone.
  f.fake.shown.clear();
  control<QPushButton>(f.w().页样式编辑(), "按钮刷新项目")->click();
  EXPECT_EQ(rowCount(f.list()), 0);
  EXPECT_EQ(f.selector()->currentIndex(), -1);
  EXPECT_NE(f.selector()->findText("com.android.mms"), -1);
  EXPECT_EQ(f.selector()->findText("com.miui.home"), -1);
  EXPECT_TRUE(f.fake.shown.empty());
}

TEST(StyleEditingWindow, TheEntryListIsAReportView) {
  StyleFixture f;
  QTableView* list = f.list();
  ASSERT_EQ(list->model()->columnCount(), 4);
  const char* titles[] = {"条目名称", "类型", "值", "作用范围"};
  int widths = 0;
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
    // Summed to be compared with the viewport: together the columns must fill it exactly, leaving
    // neither a gap nor a need to scroll sideways.
    widths += list->columnWidth(c);
  }
  EXPECT_EQ(widths, list->viewport()->width()) << "the value column takes the rest";
  EXPECT_FALSE(list->horizontalHeader()->isHidden());
  EXPECT_TRUE(list->verticalHeader()->isHidden());
  EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(list->showGrid());
  EXPECT_FALSE(list->isSortingEnabled());
  // With one highlight colour for both states the selected row looks the same while another
  // window, such as the entry dialog, is the active one.
  EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
            list->palette().color(QPalette::Active, QPalette::Highlight));

  f.writeComponent("c", kBom + "<string name=\"b\">x</string><color name=\"a\">#80ff0000</color>");
  f.open();
  f.choose("c");
  EXPECT_EQ(shownRows(list), Rows({{"b", "string", "x", ""}, {"a", "color", "#80ff0000", ""}}));  // not sorted
  EXPECT_EQ(cell(list, 0, 0, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
  for (int c = 1; c < 4; ++c) EXPECT_EQ(cell(list, 0, c, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  EXPECT_FALSE(list->model()->index(0, 0).flags() & Qt::ItemIsEditable);
}

TEST(StyleEditingWindow, AColourValueShowsASwatchBesideItsText) {
  StyleFixture f;
  f.writeComponent("c", kBom +
                            "<color name=\"a\">#80ff0000</color><color name=\"b\">#0F0</color>"
                            "<color name=\"c\">@color/white</color><string name=\"d\">#ff0000</string>"
                            "<color name=\"e\">#ff00000</color><COLOR name=\"f\">#123456</COLOR>");
  f.open();
  f.choose("c");
  // Asks the model again at each call, so the same lambda serves before and after an edit.
  auto swatch = [&](int row) { return cell(f.list(), row, 2, Qt::DecorationRole); };
  // With eight digits the alpha comes first: 80 is the alpha and ff0000 the red. QColor takes the
  // alpha last.
  EXPECT_EQ(swatch(0).value<QColor>(), QColor(0xff, 0, 0, 0x80));
  // Three digits are doubled one by one, so 0F0 stands for 00, ff, 00.
  EXPECT_EQ(swatch(1).value<QColor>(), QColor(0, 0xff, 0));
  EXPECT_FALSE(swatch(2).isValid());
  EXPECT_FALSE(swatch(3).isValid());  // a string that looks like a colour
  // Seven digits fit no colour form, so there is no swatch although the kind is color.
  EXPECT_FALSE(swatch(4).isValid());
  // The element is spelled COLOR in the file, and its row still counts as a colour.
  EXPECT_EQ(swatch(5).value<QColor>(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(cell(f.list(), 0, 2).toString(), "#80ff0000");
  for (int row = 0; row < rowCount(f.list()); ++row)
    for (int c : {0, 1, 3}) EXPECT_FALSE(cell(f.list(), row, c, Qt::DecorationRole).isValid());

  // The swatch follows edits of the row.
  f.edit(2, {"c", "color", "#00f", ""});
  EXPECT_EQ(swatch(2).value<QColor>(), QColor(0, 0, 0xff));
  // The text stays the same and just the kind changes, so the swatch has to depend on both.
  f.edit(0, {"a", "string", "#80ff0000", ""});
  EXPECT_FALSE(swatch(0).isValid());
  f.save();
  // The loaded file had neither a declaration nor a root element. The save supplies them, and
  // COLOR comes out in lower case.
  EXPECT_EQ(f.savedBytes("c"), fileOf({{"a", "string", "#80ff0000", ""},
                                       {"b", "color", "#0F0", ""},
                                       {"c", "color", "#00f", ""},
                                       {"d", "string", "#ff0000", ""},
                                       {"e", "color", "#ff00000", ""},
                                       {"f", "color", "#123456", ""}}));
}

TEST(StyleEditingWindow, TheEntryDialogHasItsFormAndOpensModalEachTimeAnew) {
  StyleFixture f;
  f.writeComponent("c", kBom + "<dimen name=\"gap\" package=\"android\">4dp</dimen>");
  f.open();
  f.choose("c");
  control<QPushButton>(f.w().页样式编辑(), "按钮添加条目")->click();
  EntryWindow* d = f.dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "添加样式条目");
  // -1 marks an entry being added. For an edit this holds the number of the row, as the second
  // opening below checks.
  EXPECT_EQ(d->editedRow, -1);
  EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(d->frameGeometry().size(), QSize(271, 203)) << "the given size is the outer frame";
  // Equal limits keep the user from resizing the dialog.
  EXPECT_EQ(d->minimumSize(), d->maximumSize());
  EXPECT_TRUE(d->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Centres are whole pixels, so a rounding difference of one is let through.
  EXPECT_LE((d->frameGeometry().center() - screen.center()).manhattanLength(), 1);

  // Positions are relative to the parent widget. A null text marks the frame above the buttons,
  // which has none to compare; an empty string still demands that the box is empty.
  struct Control {
    const char* name;
    QRect geometry;
    const char* text;
  } controls[] = {
      {"标签1", {8, 10, 64, 16}, "条目名称："},     {"编辑框条目名称", {72, 8, 184, 20}, ""},
      {"标签2", {8, 42, 64, 16}, "条目类型："},     {"组合框条目类型", {72, 40, 184, 20}, ""},
      {"标签3", {8, 74, 64, 16}, "条 目 值："},     {"编辑框条目值", {72, 72, 184, 20}, ""},
      {"标签4", {8, 104, 64, 16}, "作用范围："},    {"组合框作用范围", {72, 104, 184, 20}, ""},
      {"外形框1", {8, 136, 248, 8}, nullptr},       {"按钮确定", {56, 144, 64, 24}, "确定"},
      {"按钮取消", {152, 144, 64, 24}, "取消"},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = d->findChild<QWidget*>(QString::fromUtf8(c.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), c.geometry);
    if (!c.text) continue;
    QString text;
    // The lookup returns a plain QWidget, so the casts find out its class. At most one of them
    // fits, and the others leave text as it is.
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    if (auto* box = qobject_cast<QComboBox*>(widget)) text = box->currentText();
    if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
  QStringList kinds;
  for (int i = 0; i < control<QComboBox>(d, "组合框条目类型")->count(); ++i)
    kinds << control<QComboBox>(d, "组合框条目类型")->itemText(i);
  EXPECT_EQ(kinds, QStringList({"color", "integer", "string", "bool", "item", "dimen", "drawable"}));
  EXPECT_TRUE(control<QComboBox>(d, "组合框条目类型")->isEditable());
  ASSERT_EQ(control<QComboBox>(d, "组合框作用范围")->count(), 2);
  EXPECT_EQ(control<QComboBox>(d, "组合框作用范围")->itemText(0), "android");
  EXPECT_EQ(control<QComboBox>(d, "组合框作用范围")->itemText(1), "miui");
  EXPECT_TRUE(control<QComboBox>(d, "组合框作用范围")->isEditable());

  // Typing keeps its letter case: nothing completes "Col" to an item of the list.
  d->activateWindow();
  // Key events need the focus, and the focus needs an active window, so the test waits for that
  // before it types.
  ASSERT_TRUE(QTest::qWaitForWindowActive(d));
  control<QComboBox>(d, "组合框条目类型")->setFocus();
  // Typed key by key, because completion reacts to typing and not to setEditText. An editable
  // QComboBox by default completes inline without regard to letter case, which could turn "Col"
  // into the item "color".
  QTest::keyClicks(control<QComboBox>(d, "组合框条目类型")->lineEdit(), "Col");
  EXPECT_EQ(control<QComboBox>(d, "组合框条目类型")->currentText(), "Col");

  // Cancel changes nothing, and the next opening is a new, filled-in dialog.
  control<QPushButton>(d, "按钮取消")->click();
  // The cancelled dialog is destroyed here, so d is invalid until it is fetched again after the
  // next opening.
  f.flushDeletes();
  EXPECT_TRUE(f.w().findChildren<EntryWindow*>().isEmpty());
  EXPECT_EQ(rowCount(f.list()), 1);
  f.list()->selectRow(0);
  control<QPushButton>(f.w().页样式编辑(), "按钮编辑条目")->click();
  d = f.dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "编辑样式条目");
  EXPECT_EQ(d->editedRow, 0);
  EXPECT_EQ(control<QLineEdit>(d, "编辑框条目名称")->text(), "gap");
  EXPECT_EQ(control<QComboBox>(d, "组合框条目类型")->currentText(), "dimen");
  EXPECT_EQ(control<QLineEdit>(d, "编辑框条目值")->text(), "4dp");
  EXPECT_EQ(control<QComboBox>(d, "组合框作用范围")->currentText(), "android");
  // Typed but not confirmed with OK, so the row must still read 4dp after the close.
  control<QLineEdit>(d, "编辑框条目值")->setText("8dp");
  d->close();  // the close box
  f.flushDeletes();
  EXPECT_EQ(shownRows(f.list()), Rows({{"gap", "dimen", "4dp", "android"}}));
  EXPECT_TRUE(f.fake.shown.empty());
}

TEST(StyleEditingWindow, EditingARowKeepsTheLineBreaksAndMarkupOfItsValue) {
  StyleFixture f;
  f.writeComponent("c", kBom + "<string name=\"s\">line one\r\n  <u>two\tthree</string>");
  f.open();
  f.choose("c");
  f.list()->selectRow(0);
  // The dialog is worked by hand, as the fixture's edit would retype the value. Just the scope
  // changes here, and the value has to come back from a single-line box with its CRLF, its tab and
  // its unclosed markup intact.
  control<QPushButton>(f.w().页样式编辑(), "按钮编辑条目")->click();
  ASSERT_NE(f.dialog(), nullptr);
  control<QComboBox>(f.dialog(), "组合框作用范围")->setEditText("android");
  control<QPushButton>(f.dialog(), "按钮确定")->click();
  EXPECT_EQ(shownRows(f.list()), Rows({{"s", "string", "line one\r\n  <u>two\tthree", "android"}}));
}

TEST(StyleEditingWindow, TheChecksRunInOrderAndKeepTheDialogOpen) {
  StyleFixture f;
  f.open();
  // The folder is made after the project was opened, so the selector does not offer it until the
  // items are refreshed.
  fs::create_directories(f.project / "c");
  control<QPushButton>(f.w().页样式编辑(), "按钮刷新项目")->click();
  f.choose("c");
  control<QPushButton>(f.w().页样式编辑(), "按钮添加条目")->click();
  EntryWindow* d = f.dialog();
  ASSERT_NE(d, nullptr);
  // The boxes are checked in the order name, kind, value; the first empty one decides the warning
  // and gets the focus. The fourth step leaves just the name empty, to show that it is still
  // checked once the others are filled. An empty scope is no fault.
  struct Step {
    const char* name;
    const char* kind;
    const char* value;
    const char* warning;
    QWidget* focus;
  } steps[] = {
      {"", "", "", "请输入条目名称！", control<QLineEdit>(d, "编辑框条目名称")},
      {"a", "", "", "请选择条目类型！", control<QComboBox>(d, "组合框条目类型")},
      {"a", "color", "", "请输入条目值！", control<QLineEdit>(d, "编辑框条目值")},
      {"", "color", "#fff", "请输入条目名称！", control<QLineEdit>(d, "编辑框条目名称")},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.warning);
    f.fake.shown.clear();
    control<QLineEdit>(d, "编辑框条目名称")->setText(s.name);
    control<QComboBox>(d, "组合框条目类型")->setEditText(s.kind);
    control<QLineEdit>(d, "编辑框条目值")->setText(s.value);
    control<QPushButton>(d, "按钮确定")->click();
    ASSERT_EQ(f.fake.shown.size(), 1u);
    EXPECT_EQ(f.fake.shown[0].kind, "warning");
    EXPECT_EQ(f.fake.shown[0].caption, "添加样式条目"_text);
    EXPECT_EQ(f.fake.shown[0].text, textFromUtf8(s.warning));
    QWidget* focused = d->focusWidget();
    // In an editable combo box the focus may sit in its inner line edit, so a child of the
    // expected widget counts as well.
    EXPECT_TRUE(focused == s.focus || s.focus->isAncestorOf(focused));
    EXPECT_EQ(f.dialog(), d);
    EXPECT_EQ(rowCount(f.list()), 0);
    EXPECT_EQ(control<QLineEdit>(d, "编辑框条目名称")->text(), s.name);  // what was typed stays
  }
  // Spaces are text: nothing is trimmed.
  f.commit(" ", " ", " ", "");
  EXPECT_EQ(f.dialog(), nullptr);
  EXPECT_EQ(shownRows(f.list()), Rows({{" ", " ", " ", ""}}));
}

// In these cases an entry repeats a row when kind and scope are equal and the names match without
// regard to letter case. Adding such an entry asks, and so does an edit that takes on the kind,
// name and scope of another row. An edit that leaves its own three as they were does not ask, even
// if the file already holds a repeat of it.
TEST(StyleEditingWindow, EachRowIsItsOwnEntryAndOnlyMakingADuplicateAsks) {
  // As real files hold them: a plain repeat in another letter case, and the
  // same name scoped to android.
  const std::string file = kBom +
                           "<color name=\"Accent\">#111</color>"
                           "<color name=\"other\">#222</color>"
                           "<dimen name=\"gap\">1dp</dimen>"
                           "<dimen name=\"GAP\">2dp</dimen>"
                           "<dimen name=\"gap\" package=\"android\">3dp</dimen>";
  const Rows loaded = {{"Accent", "color", "#111", ""},
                       {"other", "color", "#222", ""},
                       {"gap", "dimen", "1dp", ""},
                       {"GAP", "dimen", "2dp", ""},
                       {"gap", "dimen", "3dp", "android"}};
  // Copies the loaded rows and replaces one, so the comparison also shows that the other rows were
  // left alone.
  auto with = [&](int row, const Row& r) {
    Rows rows = loaded;
    rows[static_cast<std::size_t>(row)] = r;
    return rows;
  };
  // answer is handed to the fake in every case, but it matters just where a question is expected.
  // rows is the whole list after the step.
  struct Case {
    const char* label;
    int editedRow;  // -1: added
    Row typed;
    bool answer;
    Text question;  // empty: no question
    Rows rows;
  };
  // The question counts rows from 1 and quotes the row already in the list, not what was typed:
  // for a typed ACCENT it names Accent, its kind and its value #111.
  const Text accentRow = "发现重复条目Accent（第1行 color，值 #111），是否更新原有条目？"_text;
  Rows added = loaded;
  added.push_back({"accent", "dimen", "4dp", ""});
  // On Yes the row that was met takes the new value and keeps the spelling of its name. If the
  // entry came from an edit, the edited row stays as it was: renaming row 1 to accent changes row
  // 0, and row 1 is still other. Where two rows match, the first is taken, so the scoped gap that
  // drops its scope changes row 2 and not row 3.
  const Case cases[] = {
      {"adding kind, name in another case and scope of a row, Yes", -1, {"ACCENT", "color", "x", ""}, true, accentRow,
       with(0, {"Accent", "color", "x", ""})},
      {"adding that name as another kind", -1, {"accent", "dimen", "4dp", ""}, false, Text(), added},
      {"adding into the scoped row's name and scope", -1, {"gap", "dimen", "5dp", "android"}, true,
       "发现重复条目gap（第5行 dimen android，值 3dp），是否更新原有条目？"_text, with(4, {"gap", "dimen", "5dp", "android"})},
      {"renaming into another row, Yes", 1, {"accent", "color", "5", ""}, true, accentRow,
       with(0, {"Accent", "color", "5", ""})},
      {"renaming into another row, No", 1, {"accent", "color", "5", ""}, false, accentRow, loaded},
      {"the later of two repeats changes itself", 3, {"GAP", "dimen", "9dp", ""}, false, Text(),
       with(3, {"GAP", "dimen", "9dp", ""})},
      {"the earlier of two repeats changes itself", 2, {"gap", "dimen", "8dp", ""}, false, Text(),
       with(2, {"gap", "dimen", "8dp", ""})},
      {"the scoped row changes itself", 4, {"gap", "dimen", "7dp", "android"}, false, Text(),
       with(4, {"gap", "dimen", "7dp", "android"})},
      {"changing only the letter case", 0, {"ACCENT", "color", "#333", ""}, false, Text(),
       with(0, {"ACCENT", "color", "#333", ""})},
      {"dropping the scope makes it the plain row", 4, {"gap", "dimen", "6dp", ""}, true,
       "发现重复条目gap（第3行 dimen，值 1dp），是否更新原有条目？"_text, with(2, {"gap", "dimen", "6dp", ""})},
      {"changing the kind to one nobody has", 1, {"other", "integer", "2", ""}, false, Text(),
       with(1, {"other", "integer", "2", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new fixture for each case, so that neither edits nor recorded boxes carry over to the
    // next.
    StyleFixture f;
    f.writeComponent("c", file);
    f.open();
    f.choose("c");
    ASSERT_EQ(shownRows(f.list()), loaded);
    f.fake.answers = {c.answer};
    if (c.editedRow == -1) {
      f.add(c.typed);
    } else {
      f.edit(c.editedRow, c.typed);
    }
    if (c.question.empty()) {
      EXPECT_TRUE(f.fake.shown.empty());
    } else {
      ASSERT_EQ(f.fake.shown.size(), 1u);
      EXPECT_EQ(f.fake.shown[0].kind, "question");
      EXPECT_EQ(f.fake.shown[0].caption, c.editedRow == -1 ? "添加样式条目"_text : "编辑样式条目"_text);
      EXPECT_EQ(f.fake.shown[0].text, c.question);
    }
    EXPECT_EQ(shownRows(f.list()), c.rows);
    // No keeps the dialog open so the name can be changed.
    EXPECT_EQ(f.dialog() != nullptr, !c.question.empty() && !c.answer);
  }
}

TEST(StyleEditingWindow, TheScopeIsKeptAsTypedAndKindsKeepTheirCaseUntilReloaded) {
  StyleFixture f;
  fs::create_directories(f.project / "c");
  f.open();
  f.choose("c");
  // Choosing a component without a file must not create one; that is left to the save.
  EXPECT_FALSE(fs::exists(f.project / "c" / "theme_values.xml"));
  f.add({"a", "color", "#fff", "android"});
  f.add({"b", "color", "#fff", "Android"});
  f.add({"c", "color", "#fff", "android "});
  // The list holds the kind as typed. Once saved and read back it is color in lower case, as the
  // rows after the reload show.
  f.add({"d", "Color", "#000", "x"});
  // The dialog accepts this kind although the scan does not take it for an entry, so the row is
  // gone after the reload.
  f.add({"e", "colour", "#000", ""});
  EXPECT_EQ(shownRows(f.list()), Rows({{"a", "color", "#fff", "android"},
                                       {"b", "color", "#fff", "Android"},
                                       {"c", "color", "#fff", "android "},
                                       {"d", "Color", "#000", "x"},
                                       {"e", "colour", "#000", ""}}));
  // A component without a file gets one on save.
  f.save();
  EXPECT_TRUE(f.fake.shown.empty());
  control<QPushButton>(f.w().页样式编辑(), "按钮刷新条目")->click();
  EXPECT_EQ(shownRows(f.list()), Rows({{"a", "color", "#fff", "android"},
                                       {"b", "color", "#fff", "Android"},
                                       {"c", "color", "#fff", "android "},
                                       {"d", "color", "#000", "x"}}));
  // A kind the scan does not read is no row, but a second save keeps it.
  f.fake.answers.clear();
  // The first save wrote the colour element from its row. Now there is no such row, so the element
  // has to come from the content kept when the file was read.
  f.save();
  EXPECT_NE(f.savedBytes("c").find("    <colour name=\"e\">#000</colour>\r\n"), std::string::npos);
}

TEST(StyleEditingWindow, DeletingAsksAndTheLastRowLeavesAFileWithoutEntries) {
  StyleFixture f;
  f.writeComponent("c", kBom + "<bool name=\"only\">true</bool>");
  f.open();
  f.choose("c");
  f.list()->selectRow(0);
  // First a No, then a Yes. The second click comes without a new selectRow, so a No has to leave
  // the selection as it was.
  f.fake.answers = {false};
  control<QPushButton>(f.w().页样式编辑(), "按钮删除条目")->click();
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "question");
  EXPECT_EQ(f.fake.shown[0].caption, "删除样式条目"_text);
  EXPECT_EQ(f.fake.shown[0].text, "确认要删除only条目吗？"_text);
  EXPECT_EQ(rowCount(f.list()), 1);
  f.fake.answers = {true};
  control<QPushButton>(f.w().页样式编辑(), "按钮删除条目")->click();
  EXPECT_EQ(rowCount(f.list()), 0);
  f.save();
  EXPECT_EQ(f.savedBytes("c"), fileOf({}));
}

TEST(StyleEditingWindow, WithoutASelectionTheCommandsWarnOrStaySilent) {
  StyleFixture f;
  f.writeComponent("c", kBom + "<bool name=\"only\">true</bool>");
  f.open();
  // Below the last row a double-click selects nothing.
  const QPoint belowTheRows(20, f.list()->viewport()->height() - 5);
  // No component selected: every command does nothing.
  for (QPushButton* button : {control<QPushButton>(f.w().页样式编辑(), "按钮添加条目"),
                              control<QPushButton>(f.w().页样式编辑(), "按钮编辑条目"),
                              control<QPushButton>(f.w().页样式编辑(), "按钮删除条目"),
                              control<QPushButton>(f.w().页样式编辑(), "按钮保存项目"),
                              control<QPushButton>(f.w().页样式编辑(), "按钮刷新条目")})
    button->click();
  // Sent to the viewport, as that is the widget in an item view that receives the mouse events.
  QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, belowTheRows);
  EXPECT_TRUE(f.fake.shown.empty());
  EXPECT_EQ(f.dialog(), nullptr);
  EXPECT_EQ(f.savedBytes("c"), kBom + "<bool name=\"only\">true</bool>");  // not rewritten

  f.choose("c");
  f.list()->clearSelection();
  QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, belowTheRows);
  EXPECT_TRUE(f.fake.shown.empty());
  EXPECT_EQ(f.dialog(), nullptr);
  // Unlike the double-click, the buttons answer a missing selection with a warning. The edit
  // button is pressed first, so its box is entry 0 and that of the delete button entry 1.
  control<QPushButton>(f.w().页样式编辑(), "按钮编辑条目")->click();
  control<QPushButton>(f.w().页样式编辑(), "按钮删除条目")->click();
  ASSERT_EQ(f.fake.shown.size(), 2u);
  EXPECT_EQ(f.fake.shown[0].caption, "编辑样式条目"_text);
  EXPECT_EQ(f.fake.shown[0].text, "请先选择要编辑的样式条目！"_text);
  EXPECT_EQ(f.fake.shown[1].caption, "删除样式条目"_text);
  EXPECT_EQ(f.fake.shown[1].text, "请先选择要删除的样式条目！"_text);
  EXPECT_EQ(f.fake.shown[1].kind, "warning");
  EXPECT_EQ(f.dialog(), nullptr);

  // With a row selected, a double-click anywhere in the list opens that row, without a message.
  f.fake.shown.clear();
  f.list()->selectRow(0);
  // The click lands on no row, so the dialog can have its row number just from the selection.
  QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, belowTheRows);
  ASSERT_NE(f.dialog(), nullptr);
  EXPECT_EQ(f.dialog()->editedRow, 0);
  EXPECT_TRUE(f.fake.shown.empty());
}

TEST(StyleEditingWindow, AMissingFileShowsItsPathAndAFailedSaveSaysSo) {
  StyleFixture f;
  fs::create_directories(f.project / "c");
  // Gives the list a row to lose, so that the later switch to the component without a file is seen
  // to empty it.
  f.writeComponent("d", kBom + "<bool name=\"x\">1</bool>");
  f.open();
  f.choose("d");
  ASSERT_EQ(rowCount(f.list()), 1);
  f.choose("c");  // no file: the rows of the other component are gone
  EXPECT_EQ(control<DoubleClickLabel>(f.w().页样式编辑(), "标签样式文件")->text().toStdString(),
            "样式文件：" + f.pathText("c"));
  EXPECT_EQ(rowCount(f.list()), 0);
  EXPECT_TRUE(f.fake.shown.empty());

  f.add({"x", "bool", "0", ""});
  // Without its folder the file cannot be written. The save is expected to report that and not to
  // make the folder again.
  fs::remove_all(f.project / "c");
  f.save();
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "error");
  EXPECT_EQ(f.fake.shown[0].caption, "保存"_text);
  EXPECT_EQ(f.fake.shown[0].text, "保存"_text + f.pathText("c") + "失败！"_text);
  EXPECT_EQ(rowCount(f.list()), 1);  // nothing typed is lost
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// Files that were not read whole: named in the status on loading, and a save
// over one asks first; No leaves the file as it was.
TEST(StyleEditingWindow, AFileNotReadWholeIsNamedOnLoadingAndSavingOverItAsksFirst) {
  // In the first case this follows the zero byte. The single row expected there shows that reading
  // stopped at the zero, since the whole content would give three.
  const std::string entries = "<color name=\"a\">#fff</color><color name=\"b\">#000</color>";
  std::string utf16NoMark;
  // An ASCII character followed by a zero byte is UTF-16 in little-endian order. Without the mark
  // in front the file is not read as such, and no row comes of it.
  for (char c : "<MIUI_Theme_Values>" + entries + "</MIUI_Theme_Values>") utf16NoMark += std::string{c, '\0'};
  // The first case gives its length because a zero byte would otherwise end the literal: 25
  // characters of the entry and the zero make 26. In the third, C3 opens a two-byte UTF-8 sequence
  // whose second byte is not there; the entry still makes a row, but the file does not count as
  // read whole.
  struct Case {
    const char* label;
    std::string bytes;
    int rows;
    const char* reason;  // UTF-8
  } cases[] = {
      {"a zero byte after the first entry", std::string("<color name=\"a\">1</color>\0", 26) + entries, 1, "零字节"},
      {"UTF-16 without its mark", utf16NoMark, 0, "UTF-16"},
      {"bytes that do not decode", kBom + "<color name=\"a\">\xC3</color>", 1, "无法解码"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StyleFixture f;
    f.writeComponent("c", c.bytes);
    f.open();
    f.choose("c");
    EXPECT_EQ(rowCount(f.list()), c.rows);
    const QString status = f.w().状态条1窗格1->text();
    EXPECT_TRUE(status.contains(toQString(f.pathText("c")))) << status.toStdString();
    EXPECT_TRUE(status.contains(QString::fromUtf8(c.reason))) << status.toStdString();

    // This entry is looked for in the file after the Yes, as proof that the save then took place.
    f.add({"new", "color", "#123", ""});
    f.fake.shown.clear();
    f.fake.answers = {false};
    f.save();
    ASSERT_EQ(f.fake.shown.size(), 1u);
    EXPECT_EQ(f.fake.shown[0].kind, "question");
    EXPECT_NE(f.fake.shown[0].text.find(f.pathText("c")), Text::npos);
    EXPECT_EQ(f.savedBytes("c"), c.bytes);

    // The No must not settle the matter: the second save asks again, and with a Yes the question
    // stays the last box shown.
    f.fake.answers = {true};
    f.save();
    EXPECT_EQ(f.fake.shown.back().kind, "question") << "no box after it";
    EXPECT_NE(f.savedBytes("c").find("<color name=\"new\">#123</color>"), std::string::npos);
  }
}

TEST(StyleEditingWindow, AUtf16FileWithItsMarkIsReadAndSavedAsUtf8) {
  StyleFixture f;
  // FF FE is the mark of little-endian UTF-16. With it the file is read whole, so the status stays
  // empty and the save asks nothing.
  std::string bytes = "\xFF\xFE";
  for (char c : std::string("<MIUI_Theme_Values><!-- c --><color name=\"a\">#fff</color></MIUI_Theme_Values>"))
    bytes += std::string{c, '\0'};
  f.writeComponent("c", bytes);
  f.open();
  f.choose("c");
  EXPECT_EQ(shownRows(f.list()), Rows({{"a", "color", "#fff", ""}}));
  EXPECT_TRUE(f.w().状态条1窗格1->text().isEmpty());
  f.save();
  EXPECT_TRUE(f.fake.shown.empty());
  // The content stood on a single line; the save puts the comment and the entry on lines of their
  // own and keeps their order.
  EXPECT_EQ(f.savedBytes("c"), kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n"
                                      "    <!-- c -->\r\n    <color name=\"a\">#fff</color>\r\n</MIUI_Theme_Values>");
}

TEST(StyleEditingWindow, AFileWithoutReadPermissionIsNotWipedUnasked) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
  StyleFixture f;
  f.writeComponent("c", "<MIUI_Theme_Values><color name=\"a\">#fff</color></MIUI_Theme_Values>");
  const fs::path file = f.project / "c" / "theme_values.xml";
  // With write permission alone the reading fails while a save could still go through, which is
  // how entries that were not read would be lost.
  fs::permissions(file, fs::perms::owner_write);
  f.open();
  f.choose("c");
  EXPECT_EQ(rowCount(f.list()), 0);
  EXPECT_TRUE(f.w().状态条1窗格1->text().contains(QString::fromUtf8("无法读取")));
  f.fake.answers = {false};
  f.save();
  // The list is empty because of the failed reading and not because the file is, so the save has
  // to ask before it writes.
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "question");
  // Reading has to be allowed again before savedBytes can look at the file.
  fs::permissions(file, fs::perms::owner_all);
  EXPECT_EQ(f.savedBytes("c"), "<MIUI_Theme_Values><color name=\"a\">#fff</color></MIUI_Theme_Values>");
}

}  // namespace
}  // namespace quillora
