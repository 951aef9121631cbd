/*
 * Drives a main window whose dialogs are replaced by a fake through opening a project, saving its
 * description page and laying out its groups. A user's answers are queued on w.fake before the
 * click or trigger, because the fake hands them over while that call runs; the boxes that came up
 * are read back from w.fake.shown. Some tests call openProject with a path and others go through
 * the menu action, then look at w.state, the status bar and the page's fields. The files lie in
 * scratch folders, so their bytes can be compared afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QtTest>

#include "app/layout.h"
#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

// Reads the first status pane, where the open project's name appears; saves report in the second
// one.
struct Window : test::TestWindow {
  QString status() { return window->状态条1窗格0->text(); }
};

// Has a byte order mark, CRLF line ends and no line end after the last tag. The title bytes are
// the UTF-8 form of 海洋, and uiVersion is what the system version field shows. There is no element
// for the resolution.
const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
    "    <title>\xE6\xB5\xB7\xE6\xB4\x8B</title>\r\n    <author>Li</author>\r\n"
    "    <version>1.0</version>\r\n    <uiVersion>5</uiVersion>\r\n</MIUI-Theme>";

// The chosen path only points at a folder: its parent becomes the project, whatever the file is
// called and whether or not it exists. A dot in the folder's name must not be cut off like an
// extension, so my.theme stays my.theme.
TEST(OpenProject, FolderOfTheChosenFileBecomesTheProject) {
  ScratchFolder root;
  writeBytes(root.path() / "mytheme/description.xml", kDescription);
  writeBytes(root.path() / "mytheme/notes.txt", "x");
  std::filesystem::create_directories(root.path() / "my.theme");
  std::filesystem::create_directories(root.path() / "bare");

  struct Case {
    std::string chosen, folder, name;
  } cases[] = {
      {"mytheme/description.xml", "mytheme", "mytheme"},
      {"mytheme/notes.txt", "mytheme", "mytheme"},
      {"my.theme/description.xml", "my.theme", "my.theme"},
  };
  // A new window for each case, so that nothing left by the case before can make the checks pass.
  for (const Case& c : cases) {
    Window w;
    openProject(*w.window, root / c.chosen);
    EXPECT_EQ(w.state.projectFolder, root / c.folder) << c.chosen;
    EXPECT_EQ(w.state.projectName, c.name) << c.chosen;
    EXPECT_EQ(w.status(), QString::fromUtf8("当前工程：") + QString::fromStdString(c.name)) << c.chosen;
    EXPECT_TRUE(w.fake.shown.empty()) << c.chosen;
  }

  Window w;
  openProject(*w.window, root / "mytheme/description.xml");
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题名称")->text(), QString::fromUtf8("海洋"));
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框系统版本")->text(), "5");
  // Opened in the window that still shows mytheme. The fields must be emptied, or the old
  // project's title could be saved into the new folder.
  openProject(*w.window, root / "bare/anything");
  EXPECT_EQ(w.state.projectName, "bare");
  const DescriptionPage& page = *w->页基本信息();
  for (QLineEdit* field : {control<QLineEdit>(&page, "编辑框主题名称"), control<QLineEdit>(&page, "编辑框主题作者"),
                           control<QLineEdit>(&page, "编辑框主题版本"), control<QLineEdit>(&page, "编辑框系统版本"),
                           control<QLineEdit>(&page, "编辑框分辨率")})
    EXPECT_TRUE(field->text().isEmpty());
  EXPECT_TRUE(w.fake.shown.empty()) << "a folder without description.xml opens silently";
}

// The parent of /description.xml is the root folder itself. The refusal has to come before any
// state changes: the project opened earlier, the status text and the unsaved author all stay as
// they were.
TEST(OpenProject, AFileInTheRootFolderIsRefused) {
  ScratchFolder root;
  writeBytes(root.path() / "mytheme/description.xml", kDescription);
  Window w;
  openProject(*w.window, root / "mytheme/description.xml");
  control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->setText("typed");
  openProject(*w.window, "/description.xml");
  // Exactly one box, so the refusal comes without a save question, although the author field holds
  // an edit.
  ASSERT_EQ(w.fake.shown.size(), 1u);
  EXPECT_EQ(w.fake.shown[0].kind, "error");
  EXPECT_EQ(w.fake.shown[0].caption, "打开"_text);
  EXPECT_EQ(w.fake.shown[0].text, "工程不能放置于磁盘根目录！"_text);
  EXPECT_EQ(w.state.projectFolder, root / "mytheme");
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->text(), "typed");
  EXPECT_EQ(w.status(), QString::fromUtf8("当前工程：mytheme"));
}

// With no file queued, the fake's file dialog counts as cancelled. The starting folder is worked
// out at each trigger: the program folder while themes does not exist, then themes as soon as it
// does.
TEST(OpenProject, OpenCommandStartsInTheThemesFolderOnceItExists) {
  Window w;
  w->菜单打开->trigger();  // cancelled: nothing changes
  ASSERT_EQ(w.fake.fileRequests.size(), 1u);
  EXPECT_EQ(w.fake.fileRequests[0].title, "选择description.xml"_text);
  EXPECT_EQ(w.fake.fileRequests[0].filterPattern, "description.xml");
  EXPECT_EQ(w.fake.fileRequests[0].fileName, "");
  EXPECT_EQ(w.fake.fileRequests[0].folder, w.programDir.text());
  EXPECT_TRUE(w.state.projectFolder.empty());

  // Writing the file also makes the themes folder, which the second trigger then finds.
  writeBytes(w.programDir.path() / "themes/Red/description.xml", kDescription);
  w.fake.chosenFiles.push_back(w.programDir / "themes/Red/description.xml");
  w->菜单打开->trigger();
  EXPECT_EQ(w.fake.fileRequests[1].folder, w.programDir / "themes");
  EXPECT_EQ(w.state.projectName, "Red");
}

// A click stops at the first empty required field, warns once and puts the focus there. With
// title, author and version filled in, the next warning is for the system version. The resolution
// stays empty to the end and does not hold up the save.
TEST(DescriptionPage, SaveChecksFieldsInOrderAndWritesTheFile) {
  ScratchFolder root;
  std::filesystem::create_directories(root.path() / "p");
  Window w;
  w->show();
  openProject(*w.window, root / "p/description.xml");
  EXPECT_EQ(control<DoubleClickLabel>(w->页基本信息(), "标签基本信息")->text(),
            QString::fromUtf8("基本信息文件：") + QString::fromStdString(root / "p/description.xml"));

  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  ASSERT_EQ(w.fake.shown.size(), 1u) << "title and author empty: only the title warning";
  EXPECT_EQ(w.fake.shown[0].kind, "warning");
  EXPECT_EQ(w.fake.shown[0].caption, "保存"_text);
  EXPECT_EQ(w.fake.shown[0].text, "请输入主题名称！"_text);
  // focusWidget() gives the child that would get the keyboard focus even if the window is not the
  // active one, so the check does not depend on the window system.
  EXPECT_EQ(w->focusWidget(), control<QLineEdit>(w->页基本信息(), "编辑框主题名称"));
  // Neither opening the folder nor a refused save may create the file.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "p/description.xml"));

  control<QLineEdit>(w->页基本信息(), "编辑框主题名称")->setText("Ocean");
  control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->setText("Li");
  control<QLineEdit>(w->页基本信息(), "编辑框主题版本")->setText("1.0");
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  EXPECT_EQ(w.fake.shown.back().text, "请输入系统版本！"_text);
  EXPECT_EQ(w->focusWidget(), control<QLineEdit>(w->页基本信息(), "编辑框系统版本"));

  control<QLineEdit>(w->页基本信息(), "编辑框系统版本")->setText("2");
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  EXPECT_EQ(w.fake.shown.back().text, "请输入系统版本！"_text) << "no box for a save that worked";
  EXPECT_EQ(w->状态条1窗格1->text(), QString::fromUtf8("已保存 ") + QString::fromStdString(root / "p/description.xml"));
  // 179 bytes fit the layout of kDescription: 3 for the byte order mark, 40 for the declaration
  // line, 14 for the opening tag, 26, 25, 28 and 30 for the four fields, and 13 for the closing
  // tag without a line end.
  EXPECT_EQ(readBytes(root.path() / "p/description.xml").size(), 179u);
}

// The file loses its write bits while its folder stays writable. Renaming a new file over it would
// still be allowed there, so the save has to respect the mode of the file itself.
TEST(DescriptionPage, AFailedSaveSaysSoAndKeepsWhatWasTyped) {
  ScratchFolder root;
  writeBytes(root.path() / "p/description.xml", kDescription);
  Window w;
  openProject(*w.window, root / "p/description.xml");
  ::chmod((root / "p/description.xml").c_str(), 0444);
  control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->setText("Someone else");
  control<QPushButton>(w->页基本信息(), "按钮保存摘要")->click();
  ASSERT_EQ(w.fake.shown.size(), 1u);
  EXPECT_EQ(w.fake.shown[0].kind, "error");
  EXPECT_EQ(w.fake.shown[0].caption, "保存"_text);
  EXPECT_EQ(w.fake.shown[0].text, "保存description.xml失败！"_text);
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->text(), "Someone else");
  EXPECT_EQ(readBytes(root.path() / "p/description.xml"), kDescription);

  // The failed save leaves the page counted as edited, so the refresh asks first; the queued
  // answer lets it go on and drop the typed author.
  w.fake.saveAnswers.push_back(SaveChoice::Discard);
  control<QPushButton>(w->页基本信息(), "按钮刷新摘要")->click();
  EXPECT_EQ(w.fake.shown.back().kind, "askSave");
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题作者")->text(), "Li") << "refresh reloads from disk";
}

// A project with a real JPEG wallpaper, Chinese description and three
// components, opened through File › Open and laid out for a window size.
TEST(OpenProject, ShowsEverythingAndIsLaidOut) {
  ScratchFolder root;
  const auto project = root.path() / "ocean";
  writeBytes(project / "description.xml", kDescription);
  // Red stands for the column and blue for the row, so a grabbed pixel tells which part of the
  // picture it came from: column 0 has red 0, column 540 has 540 * 255 / 1080 = 127.
  QImage wallpaper(1080, 1920, QImage::Format_RGB32);
  for (int y = 0; y < wallpaper.height(); ++y)
    for (int x = 0; x < wallpaper.width(); ++x) wallpaper.setPixel(x, y, qRgb(x * 255 / 1080, 90, y * 255 / 1920));
  std::filesystem::create_directories(project / "wallpaper");
  ASSERT_TRUE(wallpaper.save(QString::fromStdString((project / "wallpaper/default_wallpaper.jpg").string()), "JPG"));
  for (const char* component : {"com.android.contacts", "framework-res", "com.android.mms"})
    std::filesystem::create_directories(project / component);
  // A folder of the project that the component selector must leave out, as it does wallpaper.
  std::filesystem::create_directories(project / "fonts");

  Window w;
  // A maximised window would not take the size asked for, so that state is cleared before
  // resizing.
  w->setWindowState(Qt::WindowNoState);
  w->resize(1024, 730);
  w->show();
  w.fake.chosenFiles.push_back((project / "description.xml").string());
  w->菜单打开->trigger();

  EXPECT_FALSE(w->分组框预览()->isHidden());
  EXPECT_FALSE(w->分组框编辑()->isHidden());
  QStringList items;
  for (int i = 0; i < control<QComboBox>(w->页样式编辑(), "组合框样式目录")->count(); ++i)
    items << control<QComboBox>(w->页样式编辑(), "组合框样式目录")->itemText(i);
  // Sorted so that the check does not depend on the order in which the folders were listed.
  items.sort();
  EXPECT_EQ(items, QStringList({"com.android.contacts", "com.android.mms", "framework-res"}));
  EXPECT_EQ(control<QComboBox>(w->页样式编辑(), "组合框样式目录")->currentIndex(), -1);

  // Worked out from the client area the window really has, as menu and status bar take a share of
  // the 730 pixels.
  const MainLayout l = computeMainLayout(w->clientWidth(), w->clientHeight(), 480, 800, 0);
  // Undragged, the splitter holds both groups where the form's arithmetic puts them.
  auto inClient = [&w](QWidget* group) { return QRect(group->mapTo(w->centralWidget(), QPoint(0, 0)), group->size()); };
  EXPECT_EQ(inClient(w->分组框预览()), QRect(8, 8, l.previewGroupWidth, l.previewGroupHeight));
  EXPECT_EQ(inClient(w->分组框编辑()), QRect(l.editGroupLeft, 8, l.editGroupWidth, l.editGroupHeight));
  // The list is laid out on its page, which begins below the tab bar: it ends
  // 16 pixels above the page's bottom edge, and its top keeps the form's
  // distance from the label above it.
  w->选择夹1()->setCurrentWidget(w->页样式编辑());
  QWidget* list = control<QTableView>(w->页样式编辑(), "超级列表框样式条目");
  EXPECT_EQ(list->width(), l.listWidth);
  EXPECT_EQ(list->y() + list->height(), w->页样式编辑()->height() - 16);
  // 56 pixels between the two tops. A difference holds wherever the page itself begins.
  EXPECT_EQ(list->y() - control<DoubleClickLabel>(w->页样式编辑(), "标签样式文件")->y(), 112 - 56);
  // Together with the next check this bounds the shift from both sides: no gap of 16 pixels or
  // more at the top, and no control pushed off the page.
  EXPECT_LT(control<QLabel>(w->页样式编辑(), "标签5")->y(), 16) << "no empty band above the first control";
  EXPECT_GE(control<QComboBox>(w->页样式编辑(), "组合框样式目录")->y(), 0);
  EXPECT_EQ(control<PictureSurface>(w->分组框预览(), "动画框1")->size(), QSize(480, 800));
  // A surface 800 pixels high cannot fit in a window 730 high, so there must be something to
  // scroll.
  EXPECT_TRUE(control<QScrollBar>(w->分组框预览(), "纵向滚动条1")->isEnabled());

  // The picture is loaded while the event loop runs; a grab taken before that ends would not show
  // it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->分组框预览()->loading(); }, 10000)) << "the wallpaper is decoded";
  const QImage grab = w->grab().toImage();
  // The wallpaper's top-left corner shows at the surface's origin.
  const QPoint origin = control<PictureSurface>(w->分组框预览(), "动画框1")->mapTo(w.window.get(), QPoint(2, 2));
  // The grab is measured in device pixels: at a ratio of 2 the point (10, 20) lies at pixel (20,
  // 40).
  const QColor shown = grab.pixelColor(origin * grab.devicePixelRatio());
  // So near the left edge the red is 0; the margin allows for JPEG losses.
  EXPECT_LT(shown.red(), 20);
  EXPECT_NEAR(shown.green(), 90, 20);
  // Drawn at its own size: 470 pixels in is still the red of column 470 of 1080.
  const QColor right =
      grab.pixelColor(control<PictureSurface>(w->分组框预览(), "动画框1")->mapTo(w.window.get(), QPoint(470, 2)) *
                      grab.devicePixelRatio());
  // 470 * 255 / 1080 is 110. Had the picture been shrunk to the surface's 480 columns, the red
  // here would be about 249, far outside the margin.
  EXPECT_NEAR(right.red(), 470 * 255 / 1080, 20);

  // The picture is written only when the variable is set; its folder is made first because saving
  // an image does not create one.
  if (const char* artifacts = std::getenv("QUILLORA_TEST_ARTIFACTS")) {
    std::filesystem::create_directories(artifacts);
    grab.save(QString::fromUtf8(artifacts) + "/open_project.png");
  }
}

}  // namespace
}  // namespace quillora
