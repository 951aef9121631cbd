// The designer, the description and the locale table of the basic page:
// typed, saved, read back by expat, refreshed and found again; the unsaved
// mark and the questions count them like the five fields.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "support/scratch.h"
#include "support/test_window.h"
#include "support/xml_parser.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// As theme repositories keep it: a <theme> root, CDATA, line feeds, no mark.
const std::string kTheme =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n"
    "    <title><![CDATA[Ocean]]></title>\n"
    "    <titles>\n        <title locale=\"zh_CN\"><![CDATA[海洋]]></title>\n"
    "        <title locale=\"en_US\"><![CDATA[Ocean]]></title>\n    </titles>\n"
    "    <designer><![CDATA[Studio]]></designer>\n"
    "    <author><![CDATA[Li]]></author>\n"
    "    <authors>\n        <author locale=\"zh_CN\"><![CDATA[李]]></author>\n    </authors>\n"
    "    <version><![CDATA[1.0.0]]></version>\n    <uiVersion><![CDATA[10]]></uiVersion>\n"
    "    <description><![CDATA[Blue\r\nand calm]]></description>\n"
    "</theme>\n";

// A file in the other form: byte order mark, CRLF, plain values and no locale lists. It stops
// right at the closing root tag, with no line break after it. EachRowNeedsALocaleOfItsOwn cuts off
// those last 13 characters to build the text it expects.
const std::string kPlain =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n    <title>Ocean</title>\r\n"
    "    <author>Li</author>\r\n    <version>1.0</version>\r\n    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>";

// A window with one project open, made from the bytes a test passes in. The helpers work the
// page's own controls and read the file back from disk, so a test sees what loading and saving
// really did. The fake keeps what was shown and hands out the answers queued for questions.
struct Fixture : test::TestWindow {
  // This initialiser may use programDir because the base class is built before the members.
  fs::path file = programDir.path() / "themes" / "Ocean" / "description.xml";
  explicit Fixture(const std::string& bytes) {
    // The file has to exist before the project is opened, since the controls are filled from it.
    test::writeBytes(file, bytes);
    openProject(*window, file.string());
  }
  DescriptionPage& page() { return *window->页基本信息(); }
  QTableWidget* table() { return control<QTableWidget>(&page(), "表格多语言"); }
  bool marked() { return window->windowTitle().endsWith(" *"); }
  // The table as shown, row by row: locale, title, author, designer, description.
  std::vector<QStringList> rows() {
    std::vector<QStringList> shown;
    for (int r = 0; r < table()->rowCount(); ++r) {
      QStringList cells;
      // A cell without an item reads as an empty string, so a cell never set and a cell emptied
      // compare equal.
      for (int c = 0; c < 5; ++c) cells << (table()->item(r, c) ? table()->item(r, c)->text() : QString());
      shown.push_back(cells);
    }
    return shown;
  }
  // Types into a cell through its editor, as the user does (an input method
  // hands over what keys cannot).
  void type(int row, int column, const QString& text, bool pressReturn = true) {
    // The cell is made current first because the item to edit is taken from the current cell.
    table()->setCurrentCell(row, column);
    table()->editItem(table()->currentItem());
    enter(text, pressReturn);
  }
  // Fills the editor that is already open, which is what a test needs after the add button has
  // started one by itself. It has to stay void: ASSERT_NE leaves by a plain return, and that ends
  // this helper, not the test that called it.
  void enter(const QString& text, bool pressReturn = true) {
    QLineEdit* editor = nullptr;  // editors closed before wait for their deletion, hidden
    for (QLineEdit* open : table()->viewport()->findChildren<QLineEdit*>())
      if (!open->isHidden()) editor = open;
    ASSERT_NE(editor, nullptr) << "a cell is being edited";
    // With everything selected, insert replaces the old text, so an empty text clears the cell.
    editor->selectAll();
    editor->insert(text);
    // Without Return the editor stays open and its text has not reached the cell yet.
    if (!pressReturn) return;
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text over on the next turn
  }
  void save() {
    // Earlier messages are dropped first, so after a save shown[0] belongs to that save.
    fake.shown.clear();
    control<QPushButton>(&page(), "按钮保存摘要")->click();
  }
  test::ParsedXml saved() { return test::parseXml(test::readBytes(file)); }
};

// The text of each item of a list, by locale, as expat reads the saved file.
std::map<std::string, std::string> listed(const test::ParsedXml& xml, const std::string& list,
                                          const std::string& item) {
  std::map<std::string, std::string> texts;
  bool inside = false;
  // Relies on document order: the latest element at depth 1 decides for the deeper ones after it.
  // With kTheme, <titles> turns inside on, its two <title> children are taken, and <designer>
  // turns it off again. If a locale came twice, the later text would win.
  for (const test::ParsedElement& e : xml.elements) {
    if (e.depth == 1) inside = e.name == list;
    else if (inside && e.depth == 2 && e.name == item) texts[e.attributes.at("locale")] = e.text;
  }
  return texts;
}

TEST(DescriptionPage, TheLocaleTableIsEditedSavedAndFoundBack) {
  Fixture f(kTheme);
  EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框设计师")->text(), "Studio");
  EXPECT_EQ(control<QPlainTextEdit>(&f.page(), "编辑框主题描述")->toPlainText(), "Blue\nand calm");
  // Rows are joined by locale: the author 李 from <authors> lands in the zh_CN row that <titles>
  // also fills, and en_US has no author of its own.
  EXPECT_EQ(f.rows(), (std::vector<QStringList>{{"zh_CN", "海洋", "李", "", ""}, {"en_US", "Ocean", "", "", ""}}));
  EXPECT_FALSE(f.marked()) << "a line break the box shows its own way is no edit";
  f.save();
  EXPECT_NE(test::readBytes(f.file).find("<description><![CDATA[Blue\r\nand calm]]></description>"), std::string::npos)
      << "nor is it saved as one";

  // A new row offers the first usual locale not shown and edits its title.
  control<QPushButton>(&f.page(), "按钮添加语言")->click();
  ASSERT_EQ(f.table()->rowCount(), 3);
  EXPECT_EQ(f.table()->item(2, 0)->text(), "zh_TW");
  EXPECT_TRUE(f.marked()) << "an added row is an edit";
  EXPECT_EQ(f.table()->currentColumn(), 1) << "its title is being edited";
  // The add button has opened the editor already, so the text goes straight in without choosing a
  // cell.
  f.enter("海洋");
  f.type(2, 4, "藍色 & <綠>");
  f.type(1, 1, "Sea");
  // The delete button takes the row of the current cell, here zh_CN. After that en_US is row 0 and
  // zh_TW row 1, so the edits by row number above must come first.
  f.table()->setCurrentCell(0, 2);
  control<QPushButton>(&f.page(), "按钮删除语言")->click();
  QTest::keyClicks(control<QLineEdit>(&f.page(), "编辑框设计师"), " 2");
  // Ctrl+End puts the cursor behind the old text; otherwise the new line would be typed where the
  // cursor happened to be.
  QTest::keyClick(control<QPlainTextEdit>(&f.page(), "编辑框主题描述"), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(control<QPlainTextEdit>(&f.page(), "编辑框主题描述"), Qt::Key_Return);
  QTest::keyClicks(control<QPlainTextEdit>(&f.page(), "编辑框主题描述"), "and deep");

  f.save();
  EXPECT_TRUE(f.fake.shown.empty()) << "a save that worked asks nothing";
  EXPECT_TRUE(f->状态条1窗格1->text().startsWith(QString::fromUtf8("已保存 ")));
  EXPECT_FALSE(f.marked());
  const test::ParsedXml xml = f.saved();
  ASSERT_TRUE(xml.wellFormed) << xml.error;
  EXPECT_EQ(xml.find("designer", 1)->text, "Studio 2");
  // An XML parser turns CRLF into a line feed, so this holds whichever line break the file has
  // between the lines.
  EXPECT_EQ(xml.find("description", 1)->text, "Blue\nand calm\nand deep");
  using Texts = std::map<std::string, std::string>;
  EXPECT_EQ(listed(xml, "titles", "title"), (Texts{{"en_US", "Sea"}, {"zh_TW", "海洋"}}));
  EXPECT_EQ(listed(xml, "descriptions", "description"), (Texts{{"zh_TW", "藍色 & <綠>"}}));
  EXPECT_EQ(xml.find("authors", 1), nullptr) << "its only row was removed";
  EXPECT_NE(test::readBytes(f.file).find("<title locale=\"zh_TW\"><![CDATA[海洋]]></title>"), std::string::npos)
      << "in the file's own form";

  // Refresh reads the file again, so the rows below come from the save and not from what was left
  // in the table.
  control<QPushButton>(&f.page(), "按钮刷新摘要")->click();
  EXPECT_TRUE(f.fake.shown.empty()) << "nothing unsaved to ask about";
  EXPECT_EQ(f.rows(), (std::vector<QStringList>{{"en_US", "Sea", "", "", ""}, {"zh_TW", "海洋", "", "", "藍色 & <綠>"}}));
  EXPECT_EQ(control<QPlainTextEdit>(&f.page(), "编辑框主题描述")->toPlainText(), "Blue\nand calm\nand deep");
  EXPECT_FALSE(f.marked());
}

TEST(DescriptionPage, EditsOfTheNewControlsAreAskedAbout) {
  struct Case {
    // Plain function pointers do here, as none of the edits captures anything; what they need
    // comes in through the fixture.
    const char* label;
    void (*edit)(Fixture&);
  } cases[] = {
      {"designer", [](Fixture& f) { QTest::keyClicks(control<QLineEdit>(&f.page(), "编辑框设计师"), "D"); }},
      {"description", [](Fixture& f) { QTest::keyClicks(control<QPlainTextEdit>(&f.page(), "编辑框主题描述"), "E"); }},
      {"a cell", [](Fixture& f) { f.type(0, 3, "D"); }},
      {"a cell still being typed into", [](Fixture& f) { f.type(0, 3, "D", false); }},
      {"a row removed",
       [](Fixture& f) {
         f.table()->setCurrentCell(1, 0);
         control<QPushButton>(&f.page(), "按钮删除语言")->click();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fixture f(kTheme);
    const std::vector<QStringList> before = f.rows();
    c.edit(f);
    control<QPushButton>(&f.page(), "按钮刷新摘要")->click();  // 取消
    // Must be an ASSERT, since the next line indexes the first entry.
    ASSERT_EQ(f.fake.shown.size(), 1u);
    EXPECT_EQ(f.fake.shown[0].kind, "askSave");
    EXPECT_TRUE(f.marked()) << "the edit stays, and is marked";
    // The answer is queued before the click because the question is asked and answered while the
    // click is handled.
    f.fake.saveAnswers.push_back(SaveChoice::Discard);
    control<QPushButton>(&f.page(), "按钮刷新摘要")->click();
    EXPECT_FALSE(f.marked());
    EXPECT_EQ(f.rows(), before);
    EXPECT_EQ(control<QLineEdit>(&f.page(), "编辑框设计师")->text(), "Studio");
    EXPECT_EQ(test::readBytes(f.file), kTheme) << "nothing written";
  }
}

TEST(DescriptionPage, EachRowNeedsALocaleOfItsOwn) {
  Fixture f(kPlain);
  EXPECT_EQ(f.table()->rowCount(), 0);
  control<QPushButton>(&f.page(), "按钮添加语言")->click();
  control<QPushButton>(&f.page(), "按钮添加语言")->click();
  // The rows were offered zh_CN and then en_US, which is why typing zh_CN into row 1 below makes a
  // duplicate.
  EXPECT_EQ(f.table()->item(1, 0)->text(), "en_US");
  f.type(0, 1, "海洋");
  f.type(1, 1, "Ocean");
  f.type(1, 0, "zh_CN");
  f.save();
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "warning");
  EXPECT_EQ(f.fake.shown[0].text, "语言zh_CN重复！"_text);
  // The later of the two equal rows becomes current, the one to correct.
  EXPECT_EQ(f.table()->currentRow(), 1);
  EXPECT_EQ(test::readBytes(f.file), kPlain);

  // Row 1 still has the title Ocean, so without a locale it is refused and not passed over.
  f.type(1, 0, "");
  f.save();
  EXPECT_EQ(f.fake.shown[0].text, "请输入语言！"_text);
  EXPECT_EQ(test::readBytes(f.file), kPlain);

  // A row without a locale and without text is passed over.
  f.type(1, 1, "");
  f.save();
  EXPECT_TRUE(f.fake.shown.empty());
  const std::string saved = test::readBytes(f.file);
  // The expected text is the old file up to its closing tag, then the new list, then the tag
  // again. Row 1 leaves no trace in it, and the byte order mark and CRLF stay.
  EXPECT_EQ(saved, kPlain.substr(0, kPlain.size() - 13) +
                       "    <titles>\r\n        <title locale=\"zh_CN\">海洋</title>\r\n    </titles>\r\n</MIUI-Theme>")
      << "plain text, as the file has it, after the five fields";
  EXPECT_TRUE(f.saved().wellFormed);
}

}  // namespace
}  // namespace quillora
