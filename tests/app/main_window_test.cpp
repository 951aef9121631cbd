/*
 * Checks the main window as built, before and after a first project is opened, without a real
 * editor or real message boxes. Each test makes a window with fake dialogs and a recorder for
 * started programs, triggers menu items or sends keys and double clicks, then reads the controls,
 * the shared state and those records. Control names are Chinese and are looked up as UTF-8, so
 * renaming a control breaks its lookup here.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "app/open_project_commands.h"
#include "app/version.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/widgets_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/test_window.h"

namespace quillora {
namespace {

using test::ScratchFolder;

// An editor is present by default, and passing false gives a window without one. The extractor
// target is left empty in both cases.
struct WindowFixture : test::TestWindow {
  explicit WindowFixture(bool withEditor = true) : TestWindow({.withEditor = withEditor, .extractorTarget = {}}) {}

  // Searches the whole window, at any depth, and returns null when the name or the type does not
  // match.
  template <typename T>
  T* find(const char* name) {
    return window->findChild<T*>(QString::fromUtf8(name));
  }
};

// Nothing is shown or opened here, so the places are those set at construction, before any layout
// for a project moves the controls.
TEST(MainWindowForm, EveryControlHasItsPlaceAndText) {
  WindowFixture f;
  MainWindow& w = *f.window;
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quillora V") + kProgramVersion);
  EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(w.normalGeometry().size(), QSize(1024, 730));
  // The first window shows no page: the style page waits until it is asked for,
  // then takes its tab without changing the tab shown.
  EXPECT_EQ(w.builtStylePage(), nullptr);
  // This call builds the page, while builtStylePage only reports whether it exists. The order of
  // the checks therefore matters: asking for the page any earlier would spoil the null check
  // above.
  StylePage* style = w.页样式编辑();
  EXPECT_EQ(w.builtStylePage(), style);
  EXPECT_EQ(w.选择夹1()->widget(1), style);
  EXPECT_EQ(w.选择夹1()->currentIndex(), 0);

  struct Control {
    const char* name;
    QRect geometry;
    const char* text;  // nullptr: no text to check
  } controls[] = {
      {"分组框预览", {8, 8, 432, 240}, "预览"},
      {"画板预览区", {8, 16, 392, 192}, nullptr},
      {"动画框1", {0, 0, 232, 152}, nullptr},
      {"纵向滚动条1", {256, 0, 18, 120}, nullptr},
      {"分组框编辑", {472, 8, 520, 624}, "编辑"},
      {"选择夹1", {8, 16, 488, 448}, nullptr},
      {"标签基本信息", {16, 30, 432, 16}, ""},
      {"标签1", {16, 58, 64, 16}, "主题名称："},
      {"编辑框主题名称", {80, 56, 192, 20}, ""},
      {"标签2", {16, 90, 64, 16}, "主题作者："},
      {"编辑框主题作者", {80, 88, 192, 20}, ""},
      {"标签3", {16, 122, 64, 16}, "主题版本："},
      {"编辑框主题版本", {80, 120, 192, 20}, ""},
      {"标签4", {16, 154, 64, 16}, "系统版本："},
      {"编辑框系统版本", {80, 152, 192, 20}, ""},
      {"标签6", {16, 186, 64, 16}, "分 辨 率："},
      {"编辑框分辨率", {80, 184, 192, 20}, ""},
      {"按钮保存摘要", {80, 216, 64, 24}, "保存"},
      {"按钮刷新摘要", {160, 216, 64, 24}, "刷新"},
      {"标签5", {16, 32, 64, 16}, "选择项目："},
      {"组合框样式目录", {80, 30, 224, 20}, nullptr},
      {"按钮刷新项目", {311, 27, 64, 24}, "刷新项目"},
      {"按钮保存项目", {384, 27, 64, 24}, "保存项目"},
      {"标签样式文件", {16, 56, 432, 16}, ""},
      {"按钮刷新条目", {16, 80, 64, 24}, "刷新条目"},
      {"按钮添加条目", {88, 80, 64, 24}, "添加条目"},
      {"按钮编辑条目", {160, 80, 64, 24}, "编辑条目"},
      {"按钮删除条目", {232, 80, 64, 24}, "删除条目"},
      {"超级列表框样式条目", {16, 112, 432, 232}, nullptr},
  };
  // The style page has to be built by now, or its controls in the second half of the table would
  // not be found.
  for (const Control& c : controls) {
    QWidget* widget = f.find<QWidget>(c.name);
    ASSERT_NE(widget, nullptr) << c.name;
    // The two groups stand in the splitter between them; their places count in the client area.
    const bool group = qobject_cast<QGroupBox*>(widget) != nullptr;
    // A group's own geometry is relative to the splitter, so its corner is mapped to the central
    // widget. Other controls are compared in the coordinates of their direct parent.
    const QRect place = group ? QRect(widget->mapTo(w.centralWidget(), QPoint(0, 0)), widget->size()) : widget->geometry();
    EXPECT_EQ(place, c.geometry) << c.name;
    if (!c.text) continue;
    QString text;
    // Each widget type keeps its text under a different call. A type not listed here leaves the
    // text empty, so such a control needs nullptr in the table.
    if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
    else if (auto* button = qobject_cast<QPushButton*>(widget)) text = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
    else if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
  }
  // A search inside the page and one through the whole window must reach the same label, which
  // would fail if a second label had the same name and came first.
  EXPECT_EQ(control<DoubleClickLabel>(w.页基本信息(), "标签基本信息"), f.find<DoubleClickLabel>("标签基本信息"));
  EXPECT_TRUE(w.分组框预览()->isHidden());
  EXPECT_TRUE(w.分组框编辑()->isHidden());
  EXPECT_EQ(w.选择夹1()->count(), 3);
  EXPECT_EQ(w.选择夹1()->tabText(0), "基本信息");
  EXPECT_EQ(w.选择夹1()->tabText(1), "样式编辑");
  EXPECT_EQ(w.选择夹1()->tabText(2), "图片");
  EXPECT_EQ(w.选择夹1()->currentIndex(), 0);
  EXPECT_FALSE(control<QComboBox>(w.页样式编辑(), "组合框样式目录")->isEditable());
  EXPECT_EQ(control<QComboBox>(w.页样式编辑(), "组合框样式目录")->currentIndex(), -1);

  QScrollBar* bar = control<QScrollBar>(w.分组框预览(), "纵向滚动条1");
  // These are the values before a project is open. The maximum of 100 is not yet computed from the
  // size of the surface.
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->pageStep(), 10);
  EXPECT_EQ(w.状态条1窗格0->width(), 180);
  EXPECT_TRUE(w.状态条1窗格0->text().isEmpty());
  EXPECT_TRUE(w.状态条1窗格1->text().isEmpty());
}

TEST(MainWindowForm, MenusHaveTheirTextsAndNoShortcuts) {
  WindowFixture f;
  QStringList titles;
  // Menus are reached by their position in the bar, so their order is tested together with their
  // texts. Separators are written as a dash to fix the grouping too.
  for (QAction* menu : f.window->menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, QStringList({"文件(&F)", "编辑(&E)", "查看(&V)", "帮助(&H)"}));
  QStringList file;
  for (QAction* a : f.window->menuBar()->actions()[0]->menu()->actions()) file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file, QStringList({"打开(&O)", "-", "解包(&U)", "封包(&P)", "-", "最近的工程(&R)", "-", "退出(&X)"}));
  QStringList edit;
  // Each item is joined with its shortcut in one string. Only this menu has its shortcuts written
  // out, and the view items further down must have none.
  for (QAction* a : f.window->menuBar()->actions()[1]->menu()->actions())
    edit << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
  EXPECT_EQ(edit, QStringList({"撤销(&U) Ctrl+Z", "重做(&R) Ctrl+Y", "-", "保存(&S) Ctrl+S"}));
  EXPECT_FALSE(f.window->菜单撤销->isEnabled()) << "nothing to undo yet";
  EXPECT_FALSE(f.window->菜单重做->isEnabled());
  QMenu* view = f.window->menuBar()->actions()[2]->menu();
  ASSERT_EQ(view->actions().size(), 2);
  EXPECT_EQ(view->actions()[0]->text(), "预览区(&V)");
  // Fitting the wallpaper: the one checkable item, off at start.
  EXPECT_EQ(view->actions()[1], f.window->菜单适应窗口);
  EXPECT_EQ(view->actions()[1]->text(), "适应窗口(&F)");
  EXPECT_TRUE(view->actions()[1]->isCheckable());
  EXPECT_FALSE(view->actions()[1]->isChecked());
  EXPECT_TRUE(view->actions()[1]->shortcut().isEmpty());
  // The size shown is the checked one of three radio items.
  QStringList sizes;
  for (QAction* a : view->actions()[0]->menu()->actions()) {
    sizes << a->text() + (a->isChecked() ? " *" : "");
    EXPECT_TRUE(a->shortcut().isEmpty());
    // The items must share an exclusive group, so that checking one unchecks the others. The
    // trigger below relies on this: choosing 540 by 960 has to clear the mark on 480 by 800.
    ASSERT_NE(a->actionGroup(), nullptr);
    EXPECT_TRUE(a->actionGroup()->isExclusive());
  }
  EXPECT_EQ(sizes, QStringList({"宽480高800(&8) *", "宽480高854(&4)", "宽540高960(&5)"}));
  f.window->菜单宽540高960->trigger();
  EXPECT_TRUE(f.window->菜单宽540高960->isChecked());
  EXPECT_FALSE(f.window->菜单宽480高800->isChecked());
  EXPECT_EQ(f.window->菜单关于->text(), "关于(&A)");
}

TEST(MainWindowForm, TypingLimitsActOnTypingOnly) {
  WindowFixture f;
  QLineEdit* system = control<QLineEdit>(f.window->页基本信息(), "编辑框系统版本");
  // The a and the x are dropped, and 1, 5 and the minus fill the three places. The 7 is an allowed
  // digit but comes too late.
  QTest::keyClicks(system, "a1x5-7");
  EXPECT_EQ(system->text(), "15-") << "three characters, digits and minus only";
  system->setText("1234");  // loaded from a file: kept whole
  EXPECT_EQ(system->text(), "1234");
  // The cursor goes to the end so that Backspace removes the 4. The text is over the limit of
  // three at that moment, which must not block deleting.
  system->setCursorPosition(4);
  QTest::keyClick(system, Qt::Key_Backspace);
  EXPECT_EQ(system->text(), "123") << "deleting always works";
  QLineEdit* resolution = control<QLineEdit>(f.window->页基本信息(), "编辑框分辨率");
  QTest::keyClicks(resolution, "480x800");
  EXPECT_EQ(resolution->text(), "480800");
  QLineEdit* title = control<QLineEdit>(f.window->页基本信息(), "编辑框主题名称");
  QTest::keyClicks(title, QString(60, 'a'));
  EXPECT_EQ(title->text().length(), 50);
}

TEST(MainWindowCommands, AboutCreditsTheProject) {
  WindowFixture f;
  f.window->菜单关于->trigger();
  ASSERT_EQ(f.fake.shown.size(), 1u);
  const test::ShownBox& box = f.fake.shown[0];
  EXPECT_EQ(box.kind, "information");
  EXPECT_EQ(box.caption, "关于"_text);
  // rfind with position 0 looks only at the start, so this tests that the text begins with the
  // name, the version and one blank line.
  EXPECT_EQ(box.text.rfind(std::string("Quillora V") + kProgramVersion + "\r\n\r\n", 0), 0u);
  // Two of the three line ends belong to the heading, which leaves one between the lines below it.
  EXPECT_EQ(std::count(box.text.begin(), box.text.end(), '\n'), 3);
  // The search starts at 16 to pass over the name at the very beginning, so the program must be
  // named a second time in the text.
  EXPECT_NE(box.text.find("Quillora"_text, 16), Text::npos);
}

// The choice is stored at once, but the surface keeps its initial 232 by 152 until a project is
// opened.
TEST(MainWindowCommands, PreviewSizeChosenBeforeAProjectIsStored) {
  WindowFixture f;
  f.window->菜单宽540高960->trigger();
  EXPECT_EQ(f.state.previewWidth, 540);
  EXPECT_EQ(f.state.previewHeight, 960);
  EXPECT_TRUE(f.window->分组框预览()->isHidden()) << "nothing moves or shows without a project";
  EXPECT_EQ(control<PictureSurface>(f.window->分组框预览(), "动画框1")->size(), QSize(232, 152));

  ScratchFolder project;
  // Large enough for the whole 540 by 960 surface beside the edit group, so a small window does
  // not affect the sizes checked.
  f.window->resize(1200, 1100);
  openProject(*f.window, project / "description.xml");
  EXPECT_EQ(control<PictureSurface>(f.window->分组框预览(), "动画框1")->size(), QSize(540, 960))
      << "the first project shows at the chosen size";
  // 558 is the surface width of 540 plus 18 for the scroll bar.
  EXPECT_EQ(control<QWidget>(f.window->分组框预览(), "画板预览区")->width(), 558);
}

// Goes through the conditions one at a time: editor but no project, both, a project but no
// component chosen, and finally a project but no editor. Only the second may start a program.
TEST(MainWindowCommands, LabelDoubleClickStartsTheEditorOnlyWithEditorAndProject) {
  WindowFixture f;
  QTest::mouseDClick(control<DoubleClickLabel>(f.window->页基本信息(), "标签基本信息"), Qt::LeftButton);
  EXPECT_TRUE(f.started.empty()) << "no project";

  ScratchFolder project;
  openProject(*f.window, project / "description.xml");
  QTest::mouseDClick(control<DoubleClickLabel>(f.window->页基本信息(), "标签基本信息"), Qt::LeftButton);
  ASSERT_EQ(f.started.size(), 1u);
  // The editor is started with one argument, the path of the description file. The recorder keeps
  // both, and no process runs.
  EXPECT_EQ(f.started[0].program, FsPath(f.programDir / "editor"));
  EXPECT_EQ(f.started[0].arguments, std::vector<FsPath>{FsPath(project / "description.xml")});

  QTest::mouseDClick(control<DoubleClickLabel>(f.window->页样式编辑(), "标签样式文件"), Qt::LeftButton);
  // The count is still the one from the double click before, so this second label started nothing.
  EXPECT_EQ(f.started.size(), 1u) << "no component selected";

  // A separate window is needed because the editor is settled when the window is set up. The same
  // project folder is used again.
  WindowFixture noEditor(false);
  EXPECT_TRUE(noEditor.state.editorProgram.empty());
  openProject(*noEditor.window, project / "description.xml");
  QTest::mouseDClick(control<DoubleClickLabel>(noEditor.window->页基本信息(), "标签基本信息"), Qt::LeftButton);
  EXPECT_TRUE(noEditor.started.empty());
}

// The window is shown first, since a hidden one would pass the visibility check without having
// been closed.
TEST(MainWindowCommands, ExitClosesTheWindow) {
  WindowFixture f;
  f.window->show();
  f.window->菜单退出->trigger();
  EXPECT_FALSE(f.window->isVisible());
  EXPECT_TRUE(f.fake.shown.empty()) << "nothing is asked at the end";
}

}  // namespace
}  // namespace quillora
