// The description page through a load and a save: what the file holds beyond
// the five fields survives, and a file not read whole is not overwritten unasked.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

// The fixture uses line feeds, two-space indents and <designer> ahead of <author>, so the
// comparison of the whole file shows which parts a save lays out anew and which it carries over as
// they were.
TEST(DescriptionKeeping, EveryOtherElementAndTheRootSurviveAnEditedSave) {
  ScratchFolder root;
  const std::string file =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n  <title><![CDATA[K20 Explorer]]></title>\n"
      "  <designer>D</designer>\n  <author>A</author>\n  <version>1</version>\n  <uiVersion>9</uiVersion>\n"
      "  <descriptions>\n    <description locale=\"zh_CN\">" + textToUtf8("说明") + "</description>\n  </descriptions>\n"
      "</theme>\n";
  writeBytes(root.path() / "p/description.xml", file);
  test::TestWindow w;
  openProject(*w.window, root / "p/description.xml");
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题名称")->text(), "K20 Explorer");
  // A file read whole leaves the status pane empty; the next test relies on text there for the
  // opposite case.
  EXPECT_TRUE(w->状态条1窗格1->text().isEmpty());
  control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->setText("B");
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  EXPECT_TRUE(w.fake.shown.empty()) << "a save that worked asks nothing";
  // The saved file gains a byte order mark, CRLF between the root's children and four-space
  // indents, and <designer> now follows <uiVersion>. Inside <descriptions> the line feeds and old
  // indents stay, which is why its closing tag still has two spaces.
  EXPECT_EQ(readBytes(root.path() / "p/description.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<theme>\r\n"
            "    <title><![CDATA[K20 Explorer]]></title>\r\n    <author>B</author>\r\n    <version>1</version>\r\n"
            "    <uiVersion>9</uiVersion>\r\n    <designer>D</designer>\r\n"
            "    <descriptions>\n    <description locale=\"zh_CN\">" + textToUtf8("说明") + "</description>\n"
            "  </descriptions>\r\n</theme>");
}

TEST(DescriptionKeeping, AFileNotReadWholeIsNamedAndSavingOverItAsksFirst) {
  ScratchFolder root;
  const std::string path = root / "p/description.xml";
  // The byte FF can't occur in UTF-8, so decoding the title loses something and the file counts as
  // not read whole.
  const std::string file = "<MIUI-Theme><title>a\xFF</title><author>A</author><version>1</version>"
                           "<uiVersion>9</uiVersion></MIUI-Theme>";
  writeBytes(path, file);
  test::TestWindow w;
  openProject(*w.window, path);
  const Text status = fromQString(w->状态条1窗格1->text());
  EXPECT_NE(status.find(path), Text::npos) << "the status names the file";
  EXPECT_NE(status.find("无法解码"_text), Text::npos);

  // The answer is set before the click because the click runs the save, question included, before
  // it returns.
  w.fake.answers = {false};
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  ASSERT_EQ(w.fake.shown.size(), 1u);
  EXPECT_EQ(w.fake.shown[0].kind, "question");
  EXPECT_TRUE(w.fake.shown[0].defaultNo);
  EXPECT_NE(w.fake.shown[0].text.find(path), Text::npos);
  EXPECT_EQ(readBytes(path), file) << "No writes nothing";

  w.fake.answers = {true};
  // The box from the refused save is still in the list, so the check below looks at the last one.
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  EXPECT_EQ(w.fake.shown.back().kind, "question") << "no box after it";
  // EF BF BD is U+FFFD in UTF-8, the replacement character the page held where FF stood.
  EXPECT_NE(readBytes(path).find("<title>a\xEF\xBF\xBD</title>"), std::string::npos);
  // The file now holds what the page shows: the next save does not ask.
  w.fake.shown.clear();
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  EXPECT_TRUE(w.fake.shown.empty());
  EXPECT_TRUE(w->状态条1窗格1->text().startsWith(QString::fromUtf8("已保存 ")));
}

}  // namespace
}  // namespace quillora
