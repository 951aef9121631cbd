// Saves that fail part-way, on a full file system and by an injected write
// failure: the earlier file stays whole and the user is told.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "project/files.h"
#include "styles/entry_list_qt.h"
#include "styles/style_page.h"
#include "support/scratch.h"
#include "support/small_mount.h"
#include "support/test_window.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

// Compared byte for byte after a failed save, so a file cut short or partly rewritten would show.
const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n    <title>Old</title>\r\n"
    "    <author>Li</author>\r\n    <version>1</version>\r\n    <uiVersion>5</uiVersion>\r\n</MIUI-Theme>";
const std::string kValues =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n"
    "    <color name=\"a\">#fff</color>\r\n</MIUI_Theme_Values>";

// Adds a way to show a component's entries without a user's click. Setting the index from code
// does not emit activated, so loadStyleValues is called directly.
struct Window : test::TestWindow {
  void chooseComponent(const QString& name) {
    QComboBox* selector = control<QComboBox>(window->页样式编辑(), "组合框样式目录");
    selector->setCurrentIndex(selector->findText(name));
    loadStyleValues(*window->页样式编辑(), window->services);
  }
};

// Picks out the write stage alone and lets the others run. The stage is turned into a string
// first, as comparing two char pointers would compare addresses.
bool failWrites(const char* stage) { return std::string(stage) == "write"; }

// The hook is shared by the whole process. Clearing it in the destructor keeps later tests
// unaffected even when an ASSERT leaves the test early.
struct InjectedWriteFailure {
  InjectedWriteFailure() { setWriteFaultHookForTests(failWrites); }
  ~InjectedWriteFailure() { setWriteFaultHookForTests(nullptr); }
};

// Looks at the last box only, so earlier boxes do not matter. The ASSERT guards the calls of
// back(), which an empty list does not allow; it leaves just this helper, and the calling test
// goes on.
void expectFailureShown(const test::FakeDialogs& fake, const Text& text) {
  ASSERT_FALSE(fake.shown.empty());
  EXPECT_EQ(fake.shown.back().kind, "error");
  EXPECT_EQ(fake.shown.back().caption, "保存"_text);
  EXPECT_EQ(fake.shown.back().text, text);
}

TEST(SaveFaults, DescriptionOnAFullFileSystem) {
  ScratchFolder dir;
  // Destroyed before dir, in reverse order of declaration, so the mount goes before the folder it
  // sits in.
  test::SmallMount disk(dir.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  const auto project = dir.path() / "disk/p";
  writeBytes(project / "description.xml", kDescription);
  Window w;
  openProject(*w.window, (project / "description.xml").string());
  // Filled only after the project has been written and opened; from here on there is no room for a
  // new copy of the file.
  disk.fill();
  // U+6D77 takes three bytes in UTF-8, so the title alone needs 60,000 bytes.
  control<QLineEdit>(w.window->页基本信息(), "编辑框主题名称")
      ->setText(QString(20000, QChar(0x6D77)));  // far more than is left
  control<QPushButton>(w.window->页基本信息(), "按钮保存摘要")->click();
  expectFailureShown(w.fake, "保存description.xml失败！"_text);
  EXPECT_EQ(readBytes(project / "description.xml"), kDescription);
  EXPECT_EQ(control<QLineEdit>(w.window->页基本信息(), "编辑框主题名称")->text().size(), 20000)
      << "what was typed stays";
}

TEST(SaveFaults, StyleValuesOnAFullFileSystem) {
  ScratchFolder dir;
  test::SmallMount disk(dir.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
  const auto project = dir.path() / "disk/p";
  writeBytes(project / "description.xml", kDescription);
  writeBytes(project / "framework-res/theme_values.xml", kValues);
  Window w;
  openProject(*w.window, (project / "description.xml").string());
  w.chooseComponent("framework-res");
  QTableView* list = control<QTableView>(w.window->页样式编辑(), "超级列表框样式条目");
  // Appends each row at the end. Name and value take at least 16 bytes a row, so the 5000 rows
  // need more than 80,000 bytes.
  for (int i = 0; i < 5000; ++i)
    insertEntryRow(list, entryRowCount(list), {"entry_" + std::to_string(i), "color", "#ff00ff00", ""});
  disk.fill();
  control<QPushButton>(w.window->页样式编辑(), "按钮保存项目")->click();
  const Text path = project.string() + "/framework-res/theme_values.xml";
  expectFailureShown(w.fake, "保存"_text + path + "失败！"_text);
  EXPECT_EQ(readBytes(project / "framework-res/theme_values.xml"), kValues);
  // The one entry read from the file plus the 5000 added: the failed save drops no rows.
  EXPECT_EQ(control<QTableView>(w.window->页样式编辑(), "超级列表框样式条目")->model()->rowCount(), 5001);
}

// Needs no mount, so it also runs where the two tests above are skipped.
TEST(SaveFaults, AnInjectedWriteFailureLeavesBothFilesWhole) {
  ScratchFolder project;
  writeBytes(project.path() / "description.xml", kDescription);
  writeBytes(project.path() / "framework-res/theme_values.xml", kValues);
  Window w;
  openProject(*w.window, project / "description.xml");
  w.chooseComponent("framework-res");
  // Set only now, after the project's files have been written and read; both saves below fail at
  // the write stage.
  InjectedWriteFailure failing;

  control<QLineEdit>(w.window->页基本信息(), "编辑框主题名称")->setText("New");
  control<QPushButton>(w.window->页基本信息(), "按钮保存摘要")->click();
  expectFailureShown(w.fake, "保存description.xml失败！"_text);
  EXPECT_EQ(readBytes(project.path() / "description.xml"), kDescription);

  QTableView* list = control<QTableView>(w.window->页样式编辑(), "超级列表框样式条目");
  insertEntryRow(list, entryRowCount(list), {"b", "color", "#000", ""});
  control<QPushButton>(w.window->页样式编辑(), "按钮保存项目")->click();
  expectFailureShown(w.fake, "保存"_text + project / "framework-res/theme_values.xml" + "失败！"_text);
  EXPECT_EQ(readBytes(project.path() / "framework-res/theme_values.xml"), kValues);
  // The folder held theme_values.xml alone, so a count of 1 means that the failed save removed
  // whatever it had begun to write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.path() / "framework-res"), {}), 1)
      << "no temporary file is left behind";
}

}  // namespace
}  // namespace quillora
