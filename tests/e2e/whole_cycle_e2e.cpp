// The whole cycle as a theme author meets it, in a real window on a plain X
// server with no window manager, driven by real X input (XTEST through
// xdotool): unpack a package, edit and save the description, add a style
// entry through the dialog, delete one and undo it, edit one from the
// keyboard, switch components answering 取消 and then 保存, pack, and
// compare the new package.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "app/application_qt.h"
#include "app/main_window.h"
#include "app/version.h"
#include "package/pack_window.h"
#include "package/unpack_window.h"
#include "project/description_page.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/scratch.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

// Blocks until xdotool exits, so the program handles the resulting input after the calling step
// has returned. A tool that cannot be started gives a negative result and fails like a non-zero
// exit. The assertion leaves this function alone; Script::run notices the failure once the step
// ends.
void xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute("xdotool", arguments), 0) << arguments.join(' ').toStdString();
}

// Without an area, the centre of the whole widget is used. The result is in screen coordinates,
// which is what xdotool expects.
QPoint centreOf(QWidget* widget, QRect area = {}) {
  if (area.isNull()) area = widget->rect();
  return widget->mapToGlobal(area.center());
}

void clickAt(QPoint global) {
  xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// With no window manager, nothing else hands the window the keyboard, so the X focus is set first.
// The click then focuses the box, and ctrl+a selects the old text so that the typing replaces it.
// The text arrives after the calling step returns, so a later step has to wait for it.
void focusAndType(QWidget* box, const QString& text) {
  xdotool({"windowfocus", "--sync", QString::number(box->window()->winId())});
  clickAt(centreOf(box));
  xdotool({"key", "ctrl+a"});
  xdotool({"type", "--delay", "2", text});
}

// Gives the first visible window of type T, or null. Hidden ones are passed over because a closed
// window can stay in Qt's list until it is deleted.
template <typename T>
T* visibleTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
  return nullptr;
}

// Steps run from a timer, so they go on inside the nested event loops of
// modal boxes too. Each waits for its condition, then acts once.
struct Script {
  // ready is polled again and again, so it must have no side effects, while act runs a single
  // time. what appears in the failure message.
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  std::vector<Step> steps;
  // Index of the step being waited for; equal to steps.size() when the script is done.
  std::size_t next = 0;
  // Empty means success, and run returns exactly that.
  std::string failure;

  // Without an action the step is a pure wait. Steps are added before run starts: adding one from
  // inside an action could move the vector's storage under the reference that run still holds.
  void then(std::string what, std::function<bool()> ready, std::function<void()> act = [] {}) {
    steps.push_back({std::move(what), std::move(ready), std::move(act)});
  }

  // The timeout covers the whole script, not a single step. Returns true when all steps have run,
  // and false with failure set on a timeout or a fatal assertion.
  bool run(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer timer;
    // An action merely sends input to the X server and returns. The program handles that input
    // later from its event loop, so a modal box it opens starts its nested loop outside this
    // callback, and the timer keeps ticking there.
    QObject::connect(&timer, &QTimer::timeout, [&] {
      // Completion is tested before the clock, so a script whose last step ran just inside the
      // limit is not reported as timed out.
      if (next == steps.size()) return loop.quit();
      if (clock.elapsed() > timeoutMs) {
        failure = "timed out waiting for: " + steps[next].what;
        return loop.quit();
      }
      if (!steps[next].ready()) return;
      // The index moves on before the action runs, so the step counts as taken whatever the action
      // does.
      Step& step = steps[next++];
      step.act();
      // An ASSERT inside an action just returns from that lambda or helper. Without this check the
      // script would go on after a failed step and end in a misleading timeout.
      if (::testing::Test::HasFatalFailure()) {
        failure = "failed at: " + step.what;
        loop.quit();
      }
    });
    timer.start(30);
    loop.exec();
    return failure.empty();
  }
};

// Adds two steps, because the menu's item positions are clicked once the popup is actually on
// screen. The menu pointer is looked up now, but the coordinates are worked out when the steps
// run. window is captured by reference and must outlive the run.
void chooseMenuItem(Script& script, MainWindow& window, QAction* item) {
  QMenu* fileMenu = window.menuBar()->actions()[0]->menu();
  script.then("the main window takes input", [&window] { return window.isVisible() && !QApplication::activeModalWidget(); },
              [&window] { clickAt(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(window.menuBar()->actions()[0]).center())); });
  script.then("the File menu is open", [fileMenu] { return fileMenu->isVisible(); },
              [fileMenu, item] { clickAt(fileMenu->mapToGlobal(fileMenu->actionGeometry(item).center())); });
}

// path is captured by value, since the step runs long after this call returns. fileNameEdit is the
// object name inside Qt's own file dialog, so a native dialog would not satisfy this step.
void answerFileDialog(Script& script, const std::string& path) {
  script.then("a file dialog", [] { return visibleTopLevel<QFileDialog>() != nullptr; }, [path] {
    QFileDialog* dialog = visibleTopLevel<QFileDialog>();
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    focusAndType(name, QString::fromStdString(path));
    xdotool({"key", "Return"});
  });
}

// The main window has the keyboard, then the keys go to its focused control.
void pressKeys(QWidget* window, const QString& keys) {
  // Unlike focusAndType there is no click here: the keys go to whichever control was last focused,
  // such as the list after a row was clicked.
  xdotool({"windowfocus", "--sync", QString::number(window->winId())});
  xdotool({"key", keys});
}

// Compares the full text, mnemonic included, so the save button is found as 保存(&S) and not as 保存.
// Returns null when nothing matches; the callers assert on that before clicking.
QAbstractButton* buttonNamed(QMessageBox* box, const char* text) {
  for (QAbstractButton* button : box->buttons())
    if (button->text() == QString::fromUtf8(text)) return button;
  return nullptr;
}

// Opens the popup with one click and picks the row with another, as a user does. The popup view
// shares the selector's model, so the index from findText is also the row in the view. An unknown
// name gives -1 and fails the step.
void chooseComponent(Script& script, MainWindow& window, const char* name) {
  QComboBox* selector = control<QComboBox>(window.页样式编辑(), "组合框样式目录");
  script.then("the selector can be opened", [&window] { return !QApplication::activeModalWidget() && !visibleTopLevel<QMessageBox>(); },
              [selector] { clickAt(centreOf(selector)); });
  script.then("the component list is open", [selector] { return selector->view()->isVisible(); }, [selector, name] {
    QAbstractItemView* view = selector->view();
    const int row = selector->findText(QString::fromUtf8(name));
    ASSERT_GE(row, 0);
    clickAt(view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center()));
  });
}

// A save that worked says so in the status bar, with no box to dismiss.
void readSavedStatus(Script& script, MainWindow& window, QString* shownText) {
  // shownText is filled in while the script runs, so the caller's string has to live until then.
  script.then("the status bar says it saved", [&window] {
    return window.状态条1窗格1->text().startsWith(QString::fromUtf8("已保存 ")) && !visibleTopLevel<QMessageBox>();
  }, [&window, shownText] {
    *shownText = window.状态条1窗格1->text();
    // Cleared so that the next save is recognised by its own message and not by this one still
    // standing there.
    window.状态条1窗格1->clear();
  });
}

// A package as a phone theme carries it: description, a wallpaper, and one
// component archive holding a theme_values.xml.
std::string makePackage(const ScratchFolder& dir) {
  const auto tree = dir.path() / "tree";
  // The text is given as raw UTF-8 bytes with a byte order mark and CRLF line ends.
  writeBytes(tree / "description.xml",
             "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
             "    <title>\xE7\xBA\xA2</title>\r\n    <author>Li</author>\r\n    <version>1.0</version>\r\n"
             "    <uiVersion>5</uiVersion>\r\n</MIUI-Theme>");
  std::filesystem::create_directories(tree / "wallpaper");
  QImage picture(480, 800, QImage::Format_RGB32);
  picture.fill(QColor(200, 40, 40));
  picture.save(QString::fromStdString((tree / "wallpaper/default_wallpaper.jpg").string()), "JPG");
  const auto component = dir.path() / "component";
  writeBytes(component / "theme_values.xml",
             "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n"
             "    <color name=\"header_bg\">#ffcc0000</color>\r\n"
             "    <dimen name=\"row_height\">48dp</dimen>\r\n</MIUI_Theme_Values>");
  // The component becomes an archive named like the component, with no extension, inside the tree
  // that is itself packed below. EXPECT is used because a function that returns a value cannot
  // contain ASSERT.
  EXPECT_EQ(compressPath(component.string(), (tree / "com.android.contacts").string()), 1);
  // This component has a single entry, so later steps can tell it from com.android.contacts, which
  // has two and then three, by the row count alone.
  const auto second = dir.path() / "second";
  writeBytes(second / "theme_values.xml",
             "\xEF\xBB\xBF<MIUI_Theme_Values><integer name=\"max_lines\">3</integer></MIUI_Theme_Values>");
  EXPECT_EQ(compressPath(second.string(), (tree / "com.android.mms").string()), 1);
  const std::string package = dir / "Red.mtz";
  // The package is written beside the tree, not in it, so it does not become part of its own
  // input.
  EXPECT_EQ(compressPath(tree.string(), package), 1);
  return package;
}

// The whole script is put together first and run by one call near the end. The steps store what
// they see in local variables captured by reference, and the expectations after the run compare
// them.
TEST(WholeCycle, InARealWindowWithRealInput) {
  // xdotool can reach real X windows alone; on another platform plugin, such as offscreen, the
  // script would just wait until it timed out.
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under a plain X server";
  ScratchFolder dir;
  const std::string package = makePackage(dir);
  const std::string programFolder = dir / "program";
  std::filesystem::create_directories(programFolder);
  const std::string project = programFolder + "/themes/Red";
  const std::string packed = dir / "Red2.mtz";

  AppState state;
  // Declared after state, so the window is destroyed before the state it was created with.
  std::unique_ptr<MainWindow> owned = showProgramWindow(state, programFolder);
  MainWindow& window = *owned;
  Script script;
  bool blockedDuringUnpack = false, blockedDuringPack = false, menuOpenedWhileBlocked = false;
  QString descriptionMessage, styleMessage, replaceQuestion, cancelStatus;

  // Unpack: the window starts its work without any activation from a window manager.
  chooseMenuItem(script, window, window.菜单解包);
  answerFileDialog(script, package);
  // A small package may be unpacked and its window closed between two ticks of 30 ms. The project
  // name then satisfies the condition, and blockedDuringUnpack is set to true because there is no
  // window left to observe.
  script.then("the unpack window or its result", [&] { return visibleTopLevel<UnpackWindow>() || !state.projectName.empty(); },
              [&] { blockedDuringUnpack = visibleTopLevel<UnpackWindow>() ? QGuiApplication::modalWindow() != nullptr : true; });
  script.then("the project is open and the unpack window closed",
              [&] { return state.projectName == "Red" && !visibleTopLevel<UnpackWindow>() && window.分组框编辑()->isVisible(); });

  // The description.
  script.then(
      "the title shows",
      [&] { return control<QLineEdit>(window.页基本信息(), "编辑框主题名称")->text() == QString::fromUtf8("红"); },
      [&] { focusAndType(control<QLineEdit>(window.页基本信息(), "编辑框主题名称"), "Ocean"); });
  script.then(
      "the title is typed",
      [&] { return control<QLineEdit>(window.页基本信息(), "编辑框主题名称")->text() == "Ocean"; },
      [&] { clickAt(centreOf(control<QPushButton>(window.页基本信息(), "按钮保存摘要"))); });
  readSavedStatus(script, window, &descriptionMessage);

  // A component, a new entry through the dialog, and saving it.
  script.then("the description was saved", [&] { return !visibleTopLevel<QMessageBox>(); }, [&] {
    QTabBar* tabs = window.选择夹1()->tabBar();
    clickAt(tabs->mapToGlobal(tabs->tabRect(1).center()));
  });
  script.then(
      "the style page shows", [&] { return window.选择夹1()->currentIndex() == 1; },
      [&] { clickAt(centreOf(control<QComboBox>(window.页样式编辑(), "组合框样式目录"))); });
  script.then(
      "the component list is open",
      [&] { return control<QComboBox>(window.页样式编辑(), "组合框样式目录")->view()->isVisible(); },
      [&] {
        QAbstractItemView* view = control<QComboBox>(window.页样式编辑(), "组合框样式目录")->view();
        const int row = control<QComboBox>(window.页样式编辑(), "组合框样式目录")->findText("com.android.contacts");
        ASSERT_GE(row, 0);
        clickAt(view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center()));
      });
  // Two rows are header_bg and row_height from the package, which shows that loading is complete
  // before the add button is clicked.
  script.then(
      "the entries are loaded",
      [&] { return control<QTableView>(window.页样式编辑(), "超级列表框样式条目")->model()->rowCount() == 2; },
      [&] { clickAt(centreOf(control<QPushButton>(window.页样式编辑(), "按钮添加条目"))); });
  script.then("the entry dialog", [] { return visibleTopLevel<EntryWindow>() != nullptr; }, [&] {
    EntryWindow* dialog = visibleTopLevel<EntryWindow>();
    focusAndType(control<QLineEdit>(dialog, "编辑框条目名称"), "accent_color");
    // The type box is editable, so the text goes into its line edit; lineEdit() would be null for
    // a fixed list.
    focusAndType(control<QComboBox>(dialog, "组合框条目类型")->lineEdit(), "color");
    focusAndType(control<QLineEdit>(dialog, "编辑框条目值"), "#ff336699");
    clickAt(centreOf(control<QPushButton>(dialog, "按钮确定")));
  });
  // Looked up while the script is being built and shared by the steps below, which need the same
  // view for the whole run.
  QTableView* list = control<QTableView>(window.页样式编辑(), "超级列表框样式条目");
  // Joins column 0, the name, and column 2, the value, in row order, for example row_height=48dp.
  auto rowNames = [list] {
    QStringList names;
    QAbstractItemModel* m = list->model();
    for (int r = 0; r < m->rowCount(); ++r) names << m->index(r, 0).data().toString() + "=" + m->index(r, 2).data().toString();
    return names;
  };
  // Does not scroll, so the row must already be in view; the three rows used here are few enough.
  auto clickRow = [list](int row) {
    clickAt(list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center()));
  };
  QString unsavedCaption, askedText;
  QStringList afterCancel;
  QString selectorAfterCancel;
  // Three rows are the two loaded ones plus accent_color. The caption is taken now, while the new
  // entry is unsaved, to check its trailing asterisk later.
  script.then("the entry is added", [&] { return !visibleTopLevel<EntryWindow>() && list->model()->rowCount() == 3; }, [&] {
    unsavedCaption = window.windowTitle();
    clickRow(1);
  });
  // Delete confirmed with the keyboard, then undone.
  script.then("the second row is selected", [&] { return list->selectionModel()->isRowSelected(1); },
              [&] { pressKeys(&window, "Delete"); });
  script.then("the delete question", [] { return visibleTopLevel<QMessageBox>() != nullptr; },
              [&] { clickAt(centreOf(visibleTopLevel<QMessageBox>()->button(QMessageBox::Yes))); });
  // Waits for the box to go as well as the row, because ctrl+z sent while the question was still
  // open would not reach the list.
  script.then("the row is deleted", [&] { return list->model()->rowCount() == 2 && !visibleTopLevel<QMessageBox>(); },
              [&] { pressKeys(&window, "ctrl+z"); });
  script.then("undo brings it back", [&] { return list->model()->rowCount() == 3; }, [&] { clickRow(0); });
  // An edit from the keyboard: Return opens the dialog, Return commits it.
  script.then("the first row is selected", [&] { return list->selectionModel()->isRowSelected(0); },
              [&] { pressKeys(&window, "Return"); });
  script.then("the entry dialog for the row", [] { return visibleTopLevel<EntryWindow>() != nullptr; }, [&] {
    EntryWindow* dialog = visibleTopLevel<EntryWindow>();
    // Return must have opened the dialog on the row that was clicked; otherwise the new value
    // would go to another entry.
    ASSERT_EQ(dialog->editedRow, 0);
    focusAndType(control<QLineEdit>(dialog, "编辑框条目值"), "#ff00ff00");
    xdotool({"key", "Return"});
  });
  script.then("the row is edited", [&] { return !visibleTopLevel<EntryWindow>() && list->model()->index(0, 2).data().toString() == "#ff00ff00"; });
  // Another component: 取消 keeps everything, 保存 writes the shown one first.
  chooseComponent(script, window, "com.android.mms");
  script.then("the unsaved-edits question", [] { return visibleTopLevel<QMessageBox>() != nullptr; }, [&] {
    QMessageBox* box = visibleTopLevel<QMessageBox>();
    // The text is copied before the click, since the box goes away once it is answered.
    askedText = box->text();
    ASSERT_NE(buttonNamed(box, "取消"), nullptr);
    clickAt(centreOf(buttonNamed(box, "取消")));
  });
  // Recorded after the refusal: the three rows with their edits and the selector should both still
  // belong to com.android.contacts.
  script.then("the question is gone", [] { return !visibleTopLevel<QMessageBox>(); }, [&] {
    afterCancel = rowNames();
    selectorAfterCancel = control<QComboBox>(window.页样式编辑(), "组合框样式目录")->currentText();
  });
  // The same choice is made again, this time answered with save, so one run covers both answers.
  chooseComponent(script, window, "com.android.mms");
  script.then("the question again", [] { return visibleTopLevel<QMessageBox>() != nullptr; }, [&] {
    QMessageBox* box = visibleTopLevel<QMessageBox>();
    ASSERT_NE(buttonNamed(box, "保存(&S)"), nullptr);
    clickAt(centreOf(buttonNamed(box, "保存(&S)")));
  });
  readSavedStatus(script, window, &styleMessage);
  // One row means com.android.mms has replaced the three rows of com.android.contacts.
  script.then("the other component is loaded", [&] { return !visibleTopLevel<QMessageBox>() && list->model()->rowCount() == 1; });

  // Pack, and show that the main window takes no input while the pack window is open.
  chooseMenuItem(script, window, window.菜单封包);
  answerFileDialog(script, packed);
  // The visible close button is taken as the sign that packing is over, while the window is still
  // open and should still block the main window.
  script.then("packing has finished", [&] {
    PackWindow* pack = visibleTopLevel<PackWindow>();
    return pack && control<QPushButton>(pack, "按钮关闭")->isVisible();
  }, [&] {
    blockedDuringPack = QGuiApplication::modalWindow() != nullptr;
    // A deliberate click on the File menu behind the pack window; the next step checks that it had
    // no effect.
    clickAt(window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(window.menuBar()->actions()[0]).center()));
  });
  // An absence cannot be waited for, so the step is ready at once and handles events for 400 ms,
  // enough time for a wrongly opened menu to show, before it looks.
  script.then("a moment for a menu that must not open", [] { return true; }, [&] {
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 50);
    menuOpenedWhileBlocked = window.menuBar()->actions()[0]->menu()->isVisible();
    clickAt(centreOf(control<QPushButton>(visibleTopLevel<PackWindow>(), "按钮关闭")));
  });
  script.then("the pack window has closed", [&] { return !visibleTopLevel<PackWindow>(); });

  // Unpacking the same package again asks first, above the unpack window; No keeps the project.
  chooseMenuItem(script, window, window.菜单解包);
  answerFileDialog(script, package);
  script.then("the replace question", [] { return visibleTopLevel<QMessageBox>() != nullptr; }, [&] {
    QMessageBox* box = visibleTopLevel<QMessageBox>();
    replaceQuestion = box->text();
    clickAt(centreOf(box->button(QMessageBox::No)));
  });
  // Answering No leaves the unpack window open with its status text, so the text is read before
  // the window is closed.
  script.then("the unpack window shows it was cancelled", [&] {
    UnpackWindow* unpack = visibleTopLevel<UnpackWindow>();
    return unpack && control<QPushButton>(unpack, "按钮关闭")->isVisible();
  }, [&] {
    UnpackWindow* unpack = visibleTopLevel<UnpackWindow>();
    cancelStatus = control<QLabel>(unpack, "标签状态")->text();
    clickAt(centreOf(control<QPushButton>(unpack, "按钮关闭")));
  });
  script.then("the unpack window has closed", [&] { return !visibleTopLevel<UnpackWindow>(); });

  // Assertions that failed inside steps arrive here as a false result, and the expectations below
  // are skipped because their variables may not have been filled in.
  ASSERT_TRUE(script.run(180000)) << script.failure;  // generous: a small machine runs the fuzzers beside it

  EXPECT_TRUE(blockedDuringUnpack);
  EXPECT_TRUE(blockedDuringPack);
  EXPECT_FALSE(menuOpenedWhileBlocked) << "the main window took input while the pack window was open";
  EXPECT_TRUE(descriptionMessage.endsWith("/description.xml")) << descriptionMessage.toStdString();
  EXPECT_TRUE(styleMessage.endsWith("/theme_values.xml")) << styleMessage.toStdString();
  EXPECT_TRUE(styleMessage.contains("com.android.contacts")) << "saved the component that was shown";
  EXPECT_TRUE(unsavedCaption.endsWith(" *")) << unsavedCaption.toStdString();
  EXPECT_TRUE(askedText.contains("com.android.contacts")) << askedText.toStdString();
  EXPECT_EQ(selectorAfterCancel, "com.android.contacts") << "取消 keeps the selector";
  // header_bg changed from #ffcc0000 to #ff00ff00, row_height came back between its neighbours
  // after the undo, and accent_color was added last.
  EXPECT_EQ(afterCancel, QStringList({"header_bg=#ff00ff00", "row_height=48dp", "accent_color=#ff336699"}));
  // No trailing asterisk any more: both the description and the style values were saved.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Red");
  EXPECT_FALSE(std::filesystem::exists(project + "/temp"));
  EXPECT_EQ(replaceQuestion, QString::fromUtf8("Red工程已经存在，是否替换原有工程？"));
  EXPECT_EQ(cancelStatus, QString::fromUtf8("用户取消"));
  EXPECT_EQ(state.projectName, "Red");
  // The package's title differs from Ocean, so finding Ocean shows that the second unpacking did
  // not overwrite the project.
  EXPECT_NE(readBytes(project + "/description.xml").find("<title>Ocean</title>"), std::string::npos)
      << "No keeps the edited project";

  // The new package, unpacked again with the system's own tool, holds the edits.
  const std::string again = dir / "again";
  // Using unzip keeps this check independent of the program's own archive code; the tool has to be
  // installed.
  ASSERT_EQ(QProcess::execute("unzip", {"-qq", QString::fromStdString(packed), "-d", QString::fromStdString(again)}), 0);
  const std::string description = readBytes(again + "/description.xml");
  EXPECT_NE(description.find("<title>Ocean</title>"), std::string::npos);
  EXPECT_NE(description.find("<author>Li</author>"), std::string::npos);
  // Byte equality shows that the wallpaper passed through unpacking and packing without being
  // encoded again.
  EXPECT_EQ(readBytes(again + "/wallpaper/default_wallpaper.jpg"), readBytes(dir.path() / "tree/wallpaper/default_wallpaper.jpg"));
  const std::string inner = dir / "inner";
  // The component is an archive within the package, so it takes a second extraction to reach its
  // theme_values.xml.
  ASSERT_EQ(QProcess::execute("unzip", {"-qq", QString::fromStdString(again + "/com.android.contacts"), "-d",
                                        QString::fromStdString(inner)}), 0);
  const std::string values = readBytes(inner + "/theme_values.xml");
  EXPECT_NE(values.find("<color name=\"header_bg\">#ff00ff00</color>"), std::string::npos) << "the edit";
  EXPECT_NE(values.find("<dimen name=\"row_height\">48dp</dimen>"), std::string::npos) << "the delete undone";
  EXPECT_NE(values.find("<color name=\"accent_color\">#ff336699</color>"), std::string::npos);
}

}  // namespace
}  // namespace quillora
