// What the window remembers between runs, in a scratch settings file.
#include "app/main_window_settings_qt.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/window_layout_commands.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n    <title>Ocean</title>\r\n"
    "    <author>Li</author>\r\n    <version>1</version>\r\n    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>";

// Writes a small project with a single colour entry and returns the folder, so a test can create
// and name it in one line.
fs::path makeProject(const fs::path& folder) {
  test::writeBytes(folder / "description.xml", kDescription);
  test::writeBytes(folder / "alpha/theme_values.xml",
                   "\xEF\xBB\xBF<MIUI_Theme_Values><color name=\"a\">#ff0000</color></MIUI_Theme_Values>");
  return folder;
}

void open(MainWindow& window, const fs::path& project) { openProject(window, (project / "description.xml").string()); }

// Asking for the style page builds it if it does not exist yet, so this works on a window that has
// just been made.
QTableView* entryList(MainWindow& window) { return control<QTableView>(window.页样式编辑(), "超级列表框样式条目"); }

// Two windows share one settings file. The first sets each value and closes, and the second, with
// a fresh state, must start with the same values.
TEST(WindowSettings, WhatTheWindowRemembersComesBackInTheNextRun) {
  test::ScratchFolder scratch;
  const QString file = QString::fromStdString(scratch / "config/quillora/quillora.ini");
  const fs::path kept = makeProject(scratch.path() / "kept");
  fs::path gone;
  {
    test::TestWindow w({.settingsFile = file});
    gone = makeProject(w.programDir.path() / "themes" / "gone");  // removed with the first run's folder
    w->setWindowState(Qt::WindowNoState);
    w->setGeometry(60, 70, 900, 700);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    w->菜单宽540高960->trigger();
    w->菜单适应窗口->trigger();
    open(*w, gone);
    // Opened last, so this project has to come first in the recent list.
    open(*w, kept);
    // The width is set directly and then applied by the layout, so no mouse drag has to be
    // simulated.
    w->previewPaneWidth = 300;  // as a drag of the splitter leaves it
    layoutMainWindow(*w);
    entryList(*w)->horizontalHeader()->resizeSection(0, 200);  // as a drag of the header does
    // Closing is what writes the settings, so all changes have to be made before this line.
    EXPECT_TRUE(w->close());
  }
  ASSERT_TRUE(fs::exists(file.toStdString())) << "written when the window closed";
  EXPECT_FALSE(fs::exists(kept / "quillora.ini")) << "nothing in the project";

  test::TestWindow w({.settingsFile = file});
  EXPECT_FALSE(w->startsMaximised);
  // Only the size is compared. The position is left out of the check.
  EXPECT_EQ(w->geometry().size(), QSize(900, 700));
  EXPECT_EQ(w.state.previewWidth, 540);
  EXPECT_EQ(w.state.previewHeight, 960);
  EXPECT_TRUE(w->菜单宽540高960->isChecked());
  EXPECT_FALSE(w->菜单宽480高800->isChecked());
  EXPECT_TRUE(w->菜单适应窗口->isChecked());
  EXPECT_EQ(w->previewPaneWidth, 300);
  EXPECT_EQ(w->recentProjects, std::vector<Text>({kept.string(), gone.string()}));

  // 文件 › 最近的工程: the newest first; a folder gone since is shown, not offered.
  emit w->菜单最近的工程->aboutToShow();
  const QList<QAction*> items = w->菜单最近的工程->actions();
  ASSERT_EQ(items.size(), 2);
  EXPECT_TRUE(items[0]->text().endsWith(QString::fromStdString(kept.filename().string())));
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_FALSE(items[1]->isEnabled());
  EXPECT_EQ(items[1]->toolTip(), QString::fromStdString(gone.string()));
  items[0]->trigger();
  EXPECT_EQ(w.state.projectFolder, kept.string());
  EXPECT_TRUE(control<PictureSurface>(w->分组框预览(), "动画框1")->fitting()) << "the preview takes up 适应窗口";
  // The project was opened through the recent menu, so the remembered width of 200 must also reach
  // a list filled after the start.
  EXPECT_EQ(entryList(*w)->columnWidth(0), 200) << "the dragged column keeps its width";
}

// Each kind of bad file must lead to the same start as no file: maximised, a 480 by 800 preview
// and no fitting. The window must then still open a project and close.
TEST(WindowSettings, ADamagedOrUnreadableFileCountsAsNone) {
  struct Case {
    const char* what;
    std::string bytes;
    bool unreadable = false;
    bool folder = false;
  };
  // The first string begins with a zero byte, so its length of 11 is given explicitly. Without it
  // the string would end before its first character.
  const Case cases[] = {
      {"bytes of no settings file", std::string("\x00\xFF\xFE[[[\x01\n=\n\xC3", 11)},
      {"values that are no values",
       "[window]\ngeometry=@ByteArray(nonsense)\nmaximised=perhaps\npreviewPaneWidth=-99999\n"
       "[preview]\nwidth=999\nheight=-1\n[recent]\nprojects=\n[entries]\ncolumnWidths=x, -5, 99999999\n"},
      {"a file it may not read", "[preview]\nwidth=540\nheight=960\n", true},
      {"a folder where the file goes", "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unreadable && ::geteuid() == 0) continue;  // root reads it anyway; run as nobody too
    test::ScratchFolder scratch;
    const std::string path = scratch / "quillora.ini";
    // The folder is given something inside, so it cannot simply be removed as an empty one to make
    // room for the file.
    if (c.folder) fs::create_directories(fs::path(path) / "inside");
    else test::writeBytes(path, c.bytes);
    // This file holds a valid 540 by 960. Finding 480 by 800 afterwards shows that nothing was
    // taken from it.
    if (c.unreadable) ::chmod(path.c_str(), 0);
    {
      test::TestWindow w({.settingsFile = QString::fromStdString(path)});
      EXPECT_TRUE(w->startsMaximised);
      EXPECT_EQ(w.state.previewWidth, 480);
      EXPECT_EQ(w.state.previewHeight, 800);
      EXPECT_FALSE(w->菜单适应窗口->isChecked());
      // The damaged file asks for -99999, which must not get through. -1 is the lowest value
      // accepted.
      EXPECT_GE(w->previewPaneWidth, -1);
      // A width of 99999999 must be dropped or limited to 4000. An empty list passes too, since
      // the check only bounds the widths that were kept.
      for (int width : w->rememberedColumnWidths) EXPECT_LE(width, 4000);
      // Opening and closing work as ever; what cannot be written is given up.
      open(*w, makeProject(scratch.path() / "p"));
      EXPECT_EQ(w.state.projectName, "p");
      EXPECT_TRUE(w->close());
    }
    ::chmod(path.c_str(), 0600);
  }
}

// The expected folder is asked from Qt and not written out, so the test follows the configuration
// path of the user who runs it.
TEST(WindowSettings, TheProgramsFileLivesInTheUsersConfigurationFolder) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  EXPECT_TRUE(defaultSettingsFile().startsWith(folder + "/")) << defaultSettingsFile().toStdString();
  EXPECT_TRUE(defaultSettingsFile().endsWith("/quillora/quillora.ini"));
}

}  // namespace
}  // namespace quillora
