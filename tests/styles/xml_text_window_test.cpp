// What the author types is what a phone's XML reader reads: typed into the
// window, saved, refreshed, found back, and every saved file well-formed; a
// broken file is named on loading and mended on saving.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "styles/style_values.h"
#include "support/scratch.h"
#include "support/test_window.h"
#include "support/xml_parser.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The UTF-8 byte order mark. The expected bytes further down start with it even where the fixture
// file had none.
const std::string kBom = "\xEF\xBB\xBF";
// Holds the characters that markup claims: a raw "&" or "<" would break the saved file, and the
// quotes must come back unchanged too.
const std::string kTyped = "Tom & \"Jerry\" <3";

// The window over a project of two files on disk. A test writes both files first and then calls
// open(), since nothing here creates them. The paths are built in declaration order, so `project`
// has to stay above the two that extend it.
struct Fixture : test::TestWindow {
  fs::path project = programDir.path() / "themes" / "t";
  fs::path description = project / "description.xml";
  fs::path values = project / "com.android.systemui" / "theme_values.xml";

  StylePage& styles() { return *window->页样式编辑(); }
  DescriptionPage& page() { return *window->页基本信息(); }
  QTableView* list() { return control<QTableView>(&styles(), "超级列表框样式条目"); }
  QString status() { return window->状态条1窗格1->text(); }

  // Returns void because ASSERT_NE leaves a function with a bare return.
  void open() {
    openProject(*window, description.string());
    QComboBox* selector = control<QComboBox>(&styles(), "组合框样式目录");
    const int index = selector->findText("com.android.systemui");
    ASSERT_NE(index, -1);
    selector->setCurrentIndex(index);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand to choose the component as a click would.
    emit selector->activated(index);
  }
  // The texts of one row as the list displays them, in column order, for example {"bg", "color",
  // "#fff", ""}. Rows count within the filtered list, so a search text left in place shifts them.
  std::vector<std::string> row(int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < 4; ++c) cells.push_back(list()->model()->index(r, c).data().toString().toStdString());
    return cells;
  }
  // The entry window now open, or null. Hidden ones are passed over, as findChildren returns
  // children whether or not they are shown. It is looked up afresh at each use rather than kept
  // across the click that confirms it.
  EntryWindow* dialog() {
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
};

// Follows one text through both pages: load, filter, type, save, read the bytes, refresh. The
// untouched neighbours are checked at each stage, because a save that rewrote them would go
// unnoticed if only the edited text were compared.
TEST(TypedXmlText, TypedTextIsSavedWellFormedAndComesBackWithEverythingElse) {
  Fixture f;
  test::writeBytes(f.description,
                   kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIUI-Theme>\n  <title>Old</title>\n"
                          "  <designer>D &amp; E</designer>\n  <author>A &amp; B</author>\n  <version>1.0</version>\n"
                          "  <uiVersion>9</uiVersion>\n  <resolution>1080</resolution>\n</MIUI-Theme>\n");
  // Each entry has its own part: "bg" hides its "#" behind a reference, "s" is the one to be
  // edited, and "t" holds an escaped "&" that must stay as it is.
  test::writeBytes(f.values, kBom + "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MIUI_Theme_Values>\n"
                                    "  <!-- colours -->\n  <color name=\"bg\">&#35;fff</color>\n"
                                    "  <string name=\"s\">old &#x4E2D;</string>\n"
                                    "  <string name=\"t\">Tom &amp; Jerry</string>\n</MIUI_Theme_Values>\n");
  f.open();
  // Shown as a phone reads them; the colour written as a reference is still a colour.
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框主题作者")->text(), "A & B");
  EXPECT_EQ(f.row(0), (std::vector<std::string>{"bg", "color", "#fff", ""}));
  // &#x4E2D; is the character 中, written in hexadecimal where the colour's &#35; is decimal, so
  // both forms of reference are covered.
  EXPECT_EQ(f.row(1)[2], "old 中");
  EXPECT_FALSE(f.list()->model()->index(0, 2).data(Qt::DecorationRole).isNull()) << "a swatch for #fff";
  EXPECT_TRUE(f.status().isEmpty()) << f.status().toStdString();

  // The filter finds what is shown.
  QTest::keyClicks(control<QLineEdit>(&f.styles(), "编辑框搜索条目"), "Tom & J");
  // Only "t" matches. Its bytes on disk read "Tom &amp; Jerry", so a search through the raw text
  // would find no row.
  EXPECT_EQ(f.list()->model()->rowCount(), 1);
  // Without this the list would keep its single row, and row 1 selected below would not be "s".
  control<QLineEdit>(&f.styles(), "编辑框搜索条目")->clear();

  // Emptied first, since keyClicks inserts at the cursor. Key events are used because setText does
  // not emit textEdited, which real typing does.
  control<QLineEdit>(&f.page(), "编辑框主题名称")->clear();
  QTest::keyClicks(control<QLineEdit>(&f.page(), "编辑框主题名称"), QString::fromStdString(kTyped));
  control<QPushButton>(&f.page(), "按钮保存摘要")->click();
  EXPECT_TRUE(f.fake.shown.empty()) << "a save that worked asks nothing";

  f.list()->selectRow(1);
  control<QPushButton>(&f.styles(), "按钮编辑条目")->click();
  // click() has returned with the entry window still open, so the test can go on to fill it in.
  ASSERT_NE(f.dialog(), nullptr);
  EXPECT_EQ(control<QLineEdit>(f.dialog(), "编辑框条目值")->text(), "old 中");
  control<QLineEdit>(f.dialog(), "编辑框条目值")->clear();
  QTest::keyClicks(control<QLineEdit>(f.dialog(), "编辑框条目值"), QString::fromStdString(kTyped));
  control<QPushButton>(f.dialog(), "按钮确定")->click();
  control<QPushButton>(&f.styles(), "按钮保存项目")->click();
  EXPECT_TRUE(f.fake.shown.empty());

  const test::ParsedXml savedDescription = test::parseXml(test::readBytes(f.description));
  // Asserted rather than expected: the results of find() below are dereferenced at once.
  ASSERT_TRUE(savedDescription.wellFormed) << savedDescription.error;
  EXPECT_EQ(savedDescription.find("title")->text, kTyped);
  EXPECT_EQ(savedDescription.find("designer")->text, "D & E");
  const std::string savedValues = test::readBytes(f.values);
  const test::ParsedXml parsedValues = test::parseXml(savedValues);
  ASSERT_TRUE(parsedValues.wellFormed) << parsedValues.error;
  // Elements count from the root: 0 is MIUI_Theme_Values, 1 the colour "bg", 2 the edited string
  // "s".
  EXPECT_EQ(parsedValues.elements.at(2).text, kTyped);
  // Unedited values keep their bytes.
  EXPECT_NE(savedValues.find(">&#35;fff</color>"), std::string::npos);
  EXPECT_NE(savedValues.find(">Tom &amp; Jerry</string>"), std::string::npos);
  // The author sits on the page that was saved but was not edited; escaping it a second time would
  // give "A &amp;amp; B".
  EXPECT_NE(test::readBytes(f.description).find("<author>A &amp; B</author>"), std::string::npos);

  control<QPushButton>(&f.page(), "按钮刷新摘要")->click();
  control<QPushButton>(&f.styles(), "按钮刷新条目")->click();
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框主题名称")->text().toStdString(), kTyped);
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框主题作者")->text(), "A & B");
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框主题版本")->text(), "1.0");
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框系统版本")->text(), "9");
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框分辨率")->text(), "1080");
  // Still three: the edit replaced "s" in its place and added no entry.
  ASSERT_EQ(f.list()->model()->rowCount(), 3);
  EXPECT_EQ(f.row(0), (std::vector<std::string>{"bg", "color", "#fff", ""}));
  EXPECT_EQ(f.row(1), (std::vector<std::string>{"s", "string", kTyped, ""}));
  EXPECT_EQ(f.row(2), (std::vector<std::string>{"t", "string", "Tom & Jerry", ""}));
}

// Loading must show the broken value and leave the repair to the save, so the status is read
// before and after saving, and the bytes only after.
TEST(TypedXmlText, ABrokenFileIsNamedOnLoadingAndMendedOnSaving) {
  Fixture f;
  test::writeBytes(f.description, "<MIUI-Theme><title>T</title><author>A & B</author><version>1</version>"
                                  "<uiVersion>9</uiVersion></MIUI-Theme>");
  // The shapes real theme files were found broken in: a bare "&", a control byte in a comment.
  const std::string broken = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MIUI_Theme_Values>\n"
                             "  <string name=\"store\">iTunes &; Tienda</string>\n"
                             "  <color name=\"c\">#fff</color>\n"
                             "  <!-- made \x1A by a tool -->\n</MIUI_Theme_Values>\n";
  test::writeBytes(f.values, broken);
  f.open();
  EXPECT_EQ(f.row(0)[2], "iTunes &; Tienda");
  const Text status = fromQString(f.status());
  EXPECT_NE(status.find(f.values.string() + "不是完好的 XML：第 3 行有未转义的“&”；保存时将修复 2 处"_text), Text::npos)
      << textToUtf8(status);

  control<QPushButton>(&f.styles(), "按钮保存项目")->click();
  EXPECT_TRUE(f.fake.shown.empty());
  EXPECT_NE(fromQString(f.status()).find("已修复"_text + f.values.string() + "中 2 处不完好的 XML"_text), Text::npos);
  const std::string saved = test::readBytes(f.values);
  EXPECT_TRUE(test::parseXml(saved).wellFormed) << test::parseXml(saved).error;
  // Only the two flaws changed: saving the file mended by hand gives the same bytes.
  std::string mended = broken;
  // Replaces the "&" alone and keeps the semicolon, so the value becomes "iTunes &amp;; Tienda".
  mended.replace(mended.find("&;"), 1, "&amp;");
  mended.erase(mended.find('\x1A'), 1);
  // The hand-mended text goes through the same parser and formatter as a save, so a difference in
  // layout cannot be mistaken for a difference in the repair.
  EXPECT_EQ(saved, kBom + textToUtf8(formatStyleValuesDocument(parseStyleValuesDocument(mended))));

  // The description names its own flaw, and a save mends it.
  control<QPushButton>(&f.page(), "按钮刷新摘要")->click();
  EXPECT_NE(fromQString(f.status()).find("第 1 行有未转义的“&”"_text), Text::npos) << f.status().toStdString();
  control<QPushButton>(&f.page(), "按钮保存摘要")->click();
  EXPECT_NE(test::readBytes(f.description).find("<author>A &amp; B</author>"), std::string::npos);
  EXPECT_TRUE(test::parseXml(test::readBytes(f.description)).wellFormed);
  control<QPushButton>(&f.page(), "按钮刷新摘要")->click();
  // An empty status after the refresh shows that the saved description no longer has a flaw to
  // report.
  EXPECT_TRUE(f.status().isEmpty()) << f.status().toStdString();
}

}  // namespace
}  // namespace quillora
