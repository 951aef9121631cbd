// The keyboard, the page layout as the user sees it, plain texts, typing
// limits and Qt's own Chinese texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <filesystem>

#include "app/application_qt.h"
#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/version.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/dialogs_qt.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The bytes start with a UTF-8 byte order mark and the lines end in CR LF. The title Ocean is what
// the save test later replaces with Sea.
const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n    <title>Ocean</title>\r\n"
    "    <author>Li</author>\r\n    <version>1.0</version>\r\n    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>";
// Two entries in a fixed order: a1 lands on row 0 and a2 on row 1. Row numbers and row counts in
// the tests below depend on this, so another entry here changes many expectations.
const std::string kValues =
    "\xEF\xBB\xBF<MIUI_Theme_Values><color name=\"a1\">#ff0000</color><color name=\"a2\">#00ff00</color>"
    "</MIUI_Theme_Values>";

// A test window with one project written to disk under the program's themes folder. Writing and
// opening are separate steps, so a test can replace a file, add a folder or fix the window size
// before it calls open().
struct Fixture : test::TestWindow {
  fs::path project;
  explicit Fixture(const std::string& folder = "Ocean", test::TestWindowOptions options = {})
      : test::TestWindow(options) {
    project = programDir.path() / "themes" / folder;
    test::writeBytes(project / "description.xml", kDescription);
    test::writeBytes(project / "alpha/theme_values.xml", kValues);
  }
  // Runs before the base class is destroyed, so dialogs waiting in deleteLater are deleted while
  // the window they belong to still exists.
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  void open() { openProject(*window, (project / "description.xml").string()); }
  // Key presses, shortcuts and focus checks need an active window, so tests that use the keyboard
  // call this first. The maximised state is cleared before the resize, or the given size would not
  // be the one shown.
  void showActive() {
    window->setWindowState(Qt::WindowNoState);
    window->resize(1024, 730);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  StylePage& style() { return *window->页样式编辑(); }
  QTableView* list() { return control<QTableView>(&style(), "超级列表框样式条目"); }
  // Picks a folder as a user would. setCurrentIndex alone does not send activated, which Qt keeps
  // for choices made by the user, so the signal is emitted by hand. A name that is not in the list
  // gives index -1.
  void choose(const char* name) {
    const int index = control<QComboBox>(&style(), "组合框样式目录")->findText(QString::fromUtf8(name));
    control<QComboBox>(&style(), "组合框样式目录")->setCurrentIndex(index);
    emit control<QComboBox>(&style(), "组合框样式目录")->activated(index);
  }
  // A closed dialog can stay a child of the window until its deferred deletion runs, so only a
  // visible one counts. The result is null when no dialog is open, and callers assert on that
  // before using it.
  EntryWindow* dialog() {
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
};

// Row 1 stays selected through the three rounds because each dialog is cancelled. The Delete key
// that follows therefore acts on a2.
TEST(Keyboard, TheListTakesEnterF2AndDeleteAndTabLeavesIt) {
  Fixture f;
  f.open();
  f.showActive();
  f->选择夹1()->setCurrentWidget(&f.style());
  f.choose("alpha");
  f.list()->setFocus();
  f.list()->selectRow(1);
  // Return is the main key and Enter the one on the number pad. Qt gives them different codes, so
  // a handler for one does not cover the other.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2}) {
    SCOPED_TRACE(key);
    QTest::keyClick(f.list(), key);
    EntryWindow* d = f.dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->editedRow, 1);
    EXPECT_EQ(control<QLineEdit>(d, "编辑框条目名称")->text(), "a2");
    control<QPushButton>(d, "按钮取消")->click();
    // Deletes the cancelled dialog now, so the next key starts with no old dialog among the
    // window's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The answer must be queued before the key press, because the question is asked and answered
  // inside keyClick. With yes as the answer, two rows become one.
  f.fake.answers.push_back(true);
  QTest::keyClick(f.list(), Qt::Key_Delete);
  ASSERT_FALSE(f.fake.shown.empty());
  EXPECT_EQ(f.fake.shown.back().text, "确认要删除a2条目吗？"_text);
  EXPECT_EQ(entryRowCount(f.list()), 1);

  f.list()->setFocus();
  QTest::keyClick(f.list(), Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), f.list()) << "Tab leaves the list";
}

// Follows one path without the mouse: the Find shortcut moves the focus to the search box, typing
// finds a row, Tab goes to the list and Return opens the dialog for that row.
TEST(Keyboard, SearchThenTabThenEnterEditsTheRowFound) {
  Fixture f;
  f.open();
  f.showActive();
  f->选择夹1()->setCurrentWidget(&f.style());
  f.choose("alpha");
  QTest::keySequence(f.window.get(), QKeySequence::Find);
  QLineEdit* search = control<QLineEdit>(&f.style(), "编辑框搜索条目");
  ASSERT_EQ(QApplication::focusWidget(), search);
  QTest::keyClicks(search, "a2");
  QTest::keyClick(search, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), f.list());
  EXPECT_EQ(selectedEntryRow(f.list()), 1) << "focus coming in selects the row it lands on";
  QTest::keyClick(f.list(), Qt::Key_Return);
  EntryWindow* d = f.dialog();
  ASSERT_NE(d, nullptr) << "no 请先选择要编辑的样式条目！";
  EXPECT_EQ(d->editedRow, 1);
  EXPECT_EQ(control<QLineEdit>(d, "编辑框条目名称")->text(), "a2");
  control<QPushButton>(d, "按钮取消")->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The fake dialogs record each box shown, so an empty record proves that no warning appeared on
  // the way.
  EXPECT_TRUE(f.fake.shown.empty());

  // A new entry is selected and scrolled to, wherever the list was.
  search->clear();
  // Sixty more rows make the list far longer than its view. With a1 and a2 that is 62 rows, so the
  // added entry gets index 62.
  for (int i = 0; i < 60; ++i) insertEntryRow(f.list(), entryRowCount(f.list()), StyleEntry{"n" + std::to_string(i), "color", "#fff", ""});
  // Starts from the top so that the last row is out of sight. Otherwise the visibility check below
  // could pass without any scrolling.
  f.list()->scrollToTop();
  control<QPushButton>(&f.style(), "按钮添加条目")->click();
  d = f.dialog();
  ASSERT_NE(d, nullptr);
  control<QLineEdit>(d, "编辑框条目名称")->setText("added");
  control<QComboBox>(d, "组合框条目类型")->setEditText("color");
  control<QLineEdit>(d, "编辑框条目值")->setText("#000");
  control<QPushButton>(d, "按钮确定")->click();
  // Lets queued layout and scroll work finish before the row's position is read.
  QCoreApplication::processEvents();
  const int added = entryRowCount(f.list()) - 1;
  ASSERT_EQ(entryRow(f.list(), added).name, "added");
  EXPECT_EQ(selectedEntryRow(f.list()), added);
  // visualRect is given in viewport coordinates, so a row scrolled out of view lies outside the
  // viewport's rectangle. A partly visible row is enough for the check.
  const QRect shown = f.list()->visualRect(f.list()->model()->index(added, 0));
  EXPECT_TRUE(f.list()->viewport()->rect().intersects(shown)) << "scrolled to";
}

// Each round adds one entry by pressing Return instead of clicking 确定: first in the value box,
// then in the type box. Two rows from the file plus two added give the four expected at the end.
TEST(Keyboard, ReturnInTheEntryDialogIsOk) {
  Fixture f;
  f.open();
  f.showActive();
  f.choose("alpha");
  for (int box = 0; box < 2; ++box) {
    SCOPED_TRACE(box);
    control<QPushButton>(&f.style(), "按钮添加条目")->click();
    EntryWindow* d = f.dialog();
    ASSERT_NE(d, nullptr);
    control<QLineEdit>(d, "编辑框条目名称")->setText(QString("n%1").arg(box));
    control<QComboBox>(d, "组合框条目类型")->setEditText("color");
    control<QLineEdit>(d, "编辑框条目值")->setText("#000000");
    QWidget* focus = box == 0 ? static_cast<QWidget*>(control<QLineEdit>(d, "编辑框条目值"))
                              : control<QComboBox>(d, "组合框条目类型");
    focus->setFocus();
    // An editable combo box holds a line edit of its own, and the key is sent to that inner
    // widget, where the typed text stands.
    QTest::keyClick(box == 0 ? focus : control<QComboBox>(d, "组合框条目类型")->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(entryRowCount(f.list()), 4);
}

// The same shortcut must write a different file depending on the tab shown: description.xml on the
// first page and theme_values.xml on the style page.
TEST(Keyboard, CtrlSSavesThePageShown) {
  Fixture f;
  f.open();
  f.showActive();
  control<QLineEdit>(f->页基本信息(), "编辑框主题名称")->setText("Sea");
  QTest::keyClick(f.window.get(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(test::readBytes(f.project / "description.xml").find("<title>Sea</title>"), std::string::npos);
  EXPECT_FALSE(f->页基本信息()->hasUnsavedEdits());

  f->选择夹1()->setCurrentWidget(&f.style());
  f.choose("alpha");
  f.list()->selectRow(0);
  // Deleting asks for confirmation, so the yes is queued first. The deletion changes the list, and
  // the file is checked only after Ctrl+S.
  f.fake.answers.push_back(true);
  control<QPushButton>(&f.style(), "按钮删除条目")->click();
  // With the focus in the list, the shortcut has to work from a control deep inside the page and
  // not just from the window itself.
  f.list()->setFocus();
  QTest::keyClick(f.list(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(test::readBytes(f.project / "alpha/theme_values.xml").find("a1"), std::string::npos);
  // The whole title is compared, so any extra mark left in it after saving fails the test.
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Ocean");
}

// Runs once for each of two preview sizes, since a wider preview leaves less width for the edit
// pages. A new window is made for each, so nothing carries over from the first size.
TEST(PageLayout, ThePagesFitBelowTheirTabBarAtEverySize) {
  struct Case {
    int previewWidth, previewHeight;
  };
  for (const Case c : {Case{480, 800}, Case{540, 960}}) {
    SCOPED_TRACE(c.previewWidth);
    Fixture f;
    f.showActive();
    f->setFixedSize(1024 - 2, 730 - 27);  // a window manager's frame around the inside
    f.open();
    // The first case uses the size the window starts with. The second is chosen with the project
    // already open, so the pages must be laid out again.
    if (c.previewWidth == 540) f->菜单宽540高960->trigger();
    for (QWidget* page : {static_cast<QWidget*>(f->页基本信息()), static_cast<QWidget*>(&f.style())}) {
      f->选择夹1()->setCurrentWidget(page);
      QCoreApplication::processEvents();
      QWidget* form = page->findChild<QWidget*>("表单区");
      ASSERT_NE(form, nullptr);
      // The form sits inside a scroll area. Equal sizes mean it neither sticks out of the page nor
      // leaves a gap.
      EXPECT_EQ(form->size(), page->size()) << "large enough: nothing scrolls";
      // Direct children only: their geometry is in the form's coordinates. Widgets nested deeper,
      // such as the parts of the table, are placed relative to their own parents and could not be
      // compared with the form's rectangle.
      for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Field captions are 64 wide and are still checked. Only wider labels are skipped.
        if (qobject_cast<QLabel*>(control) && control->objectName().startsWith("标签") &&
            control->width() > 64)
          continue;  // the path labels may be cut: they hold long paths
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(form->rect().contains(control->geometry())) << "every control is whole on its page";
      }
    }
    QWidget* list = f.list();
    // The list is stretched to end 16 pixels above the bottom of the page.
    EXPECT_EQ(list->y() + list->height(), f.style().height() - 16);
    // main_window_test.cpp finds this label at y 32 before a project is open. Once the pages are
    // laid out below the tab bar it must stand higher than 16.
    EXPECT_LT(control<QLabel>(&f.style(), "标签5")->y(), 16);
  }
}

// The smallest window that still shows the edit group: its pages scroll, and
// every button can be reached.
TEST(PageLayout, TheSmallestWindowScrollsToEveryButton) {
  Fixture f;
  f.showActive();
  f.open();
  f->setFixedSize(480 + 139 + 1, 300);  // an edit width of 65
  QCoreApplication::processEvents();
  ASSERT_TRUE(f->分组框编辑()->isVisible());
  for (QWidget* page : {static_cast<QWidget*>(f->页基本信息()), static_cast<QWidget*>(&f.style())}) {
    f->选择夹1()->setCurrentWidget(page);
    QCoreApplication::processEvents();
    auto* area = page->findChild<QScrollArea*>("滚动区");
    ASSERT_NE(area, nullptr);
    // Searches at every depth, unlike the check above, so buttons inside the scrolled form are
    // found from the page.
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
      SCOPED_TRACE(button->objectName().toStdString());
      // The page is narrower than a button here: its middle in view is what a click needs.
      area->ensureWidgetVisible(button, 0, 0);
      // The position depends on the current scroll offset, so it is mapped only after the button
      // has been scrolled into view.
      const QPoint middle = button->mapTo(area->viewport(), button->rect().center());
      EXPECT_TRUE(area->viewport()->rect().contains(middle))
          << area->viewport()->width() << "x" << area->viewport()->height() << " " << middle.x() << "," << middle.y();
    }
  }
}

// The expected size includes the window manager's frame. That frame arrives some time after
// show(), so the test polls for up to two seconds instead of reading the size once.
TEST(PageLayout, TheRestoredPlacementIsTheOuterFrame) {
  test::TestWindow w;
  w->show();
  w->setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->frameGeometry().size() == QSize(1024, 730); }, 2000))
      << w->frameGeometry().width() << "x" << w->frameGeometry().height();
}

// The project's folder name looks like an HTML tag. A label that guesses its format could take it
// as markup and show Ital without the tag, so the format must be plain text.
TEST(PlainTexts, NamesAreShownAsTheyAreAndTheEditorGetsTheRealBytes) {
  test::TestWindowOptions options;
  options.withEditor = true;
  Fixture f("<i>Ital", options);
  // The byte FF can never occur in valid UTF-8, so this folder name does not survive a trip
  // through displayed text. The editor must get the path from the stored bytes.
  const std::string oddFolder = "Bad\xFF";
  test::writeBytes(f.project / oddFolder / "theme_values.xml", kValues);
  f.open();
  EXPECT_EQ(f->状态条1窗格0->textFormat(), Qt::PlainText);
  EXPECT_TRUE(f->状态条1窗格0->text().endsWith("<i>Ital"));
  EXPECT_EQ(control<DoubleClickLabel>(f->页基本信息(), "标签基本信息")->textFormat(), Qt::PlainText);
  EXPECT_EQ(control<DoubleClickLabel>(&f.style(), "标签样式文件")->textFormat(), Qt::PlainText);

  QComboBox* selector = control<QComboBox>(&f.style(), "组合框样式目录");
  // The displayed form of the odd name is not assumed. The item is found as the one that is not
  // alpha, and -1 would mean that the folder is missing from the selector.
  int odd = -1;
  for (int i = 0; i < selector->count(); ++i)
    if (selector->itemText(i) != "alpha") odd = i;
  ASSERT_NE(odd, -1);
  selector->setCurrentIndex(odd);
  emit selector->activated(odd);
  // Two rows prove that the file in the oddly named folder was really found and read, before the
  // path is handed to the editor.
  EXPECT_EQ(entryRowCount(f.list()), 2);
  QTest::mouseDClick(control<DoubleClickLabel>(&f.style(), "标签样式文件"), Qt::LeftButton);
  ASSERT_EQ(f.started.size(), 1u);
  EXPECT_EQ(f.started[0].arguments, std::vector<FsPath>{test::fsPath(f.project / oddFolder / "theme_values.xml")})
      << "the folder's own bytes, not a stand-in";
}

// The program's own boxes: plain text, and the three buttons of the question.
TEST(PlainTexts, TheProgramsOwnBoxesShowTextAsItIs) {
  const Dialogs dialogs = makeQtDialogs(nullptr);
  struct Seen {
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
  };
  // askSave and warning block until their box is closed, so the reply has to be queued beforehand.
  // The zero timer fires inside the box's own event loop, records what it shows and then presses
  // something. The Seen object must live until the box has closed.
  auto answer = [](Seen* seen, const char* click) {
    QTimer::singleShot(0, [seen, click] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen->format = box->textFormat();
      for (QAbstractButton* button : box->buttons()) seen->buttons << button->text();
      // Keys as the user presses them: a button's letter with Alt, or Escape.
      box->activateWindow();
      // If the box never becomes active, rejecting it ends the modal loop. Without that the test
      // would hang instead of finishing.
      if (!QTest::qWaitForWindowActive(box)) return box->reject();
      if (click == std::string("Alt+N")) return QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
      if (click == std::string("Alt+S")) return QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
      if (click == std::string("Escape")) return QTest::keyClick(box, Qt::Key_Escape);
      // Clicks the button with the given text. An empty text takes the first button, which serves
      // the warning box further down.
      for (QAbstractButton* button : box->buttons())
        if (button->text() == QString::fromUtf8(click) || !click[0]) return button->click();
    });
  };
  // Each of the three choices is reached in two ways: by a click on its button, and by Alt with
  // its letter or, for cancelling, by Escape.
  for (const auto& [click, expected] :
       std::initializer_list<std::pair<const char*, SaveChoice>>{std::pair{"保存(&S)", SaveChoice::Save}, std::pair{"不保存(&N)", SaveChoice::Discard},
        std::pair{"取消", SaveChoice::Cancel}, std::pair{"Alt+S", SaveChoice::Save},
        std::pair{"Alt+N", SaveChoice::Discard}, std::pair{"Escape", SaveChoice::Cancel}}) {
    SCOPED_TRACE(click);
    Seen seen;
    answer(&seen, click);
    EXPECT_EQ(dialogs.askSave("退出"_text, "<i>Ital有未保存的修改"_text), expected);
    EXPECT_EQ(seen.format, Qt::PlainText);
    seen.buttons.sort();
    QStringList three({"保存(&S)", "不保存(&N)", "取消"});
    // Both lists are sorted because only the set of buttons matters here, not their order.
    three.sort();
    EXPECT_EQ(seen.buttons, three);
  }
  Seen seen;
  answer(&seen, "");
  dialogs.warning("打开"_text, "<i>Ital"_text);
  EXPECT_EQ(seen.format, Qt::PlainText);
}

// Uses no recording starter: a real process is started. The editor is a shell script that writes
// its first argument to a file, so the test can compare the bytes that arrived.
TEST(PlainTexts, TheProgramsOwnStarterPassesTheBytesUnchanged) {
  test::ScratchFolder dir;
  const fs::path got = dir.path() / "got";
  // printf with %s adds no line end, so the file holds exactly the argument and nothing more.
  test::writeBytes(dir.path() / "editor", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + got.string() + "\"\n");
  // A freshly written file is not executable, so the script could not be started without this.
  fs::permissions(dir.path() / "editor", fs::perms::owner_all);
  MainWindowSetup setup;
  setup.programFolder = dir.text();
  setup.extractorTarget = dir / "no-tool";
  setup.editorPath = dir / "editor";
  test::FakeDialogs fake;
  setup.dialogs = fake.dialogs();
  AppState state;
  MainWindow window(state, std::move(setup));
  // Only the path is passed on and the script never opens it, so the test does not create this
  // file.
  const FsPath odd = test::fsPath(dir.path() / "Bad\xFF/theme_values.xml");
  openInEditor(window, odd);
  // The shell creates the output file before printf fills it, so the wait is for content and not
  // just for the file to exist.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(got) && !test::readBytes(got).empty(); }, 5000));
  EXPECT_EQ(test::readBytes(got), odd.bytes());
}

TEST(TypingLimits, PastesAreCutAndCharactersAreCodePoints) {
  Fixture f;
  f.open();
  QLineEdit* title = control<QLineEdit>(f->页基本信息(), "编辑框主题名称");
  title->clear();
  QApplication::clipboard()->setText(QString(60, 'a'));
  title->paste();
  // Sixty characters meet a limit of fifty: the first fifty stay and the last ten are lost.
  EXPECT_EQ(title->text(), QString(50, 'a')) << "cut to what fits, not dropped";

  title->clear();
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  QString many;
  for (int i = 0; i < 60; ++i) many += emoji;
  // Sixty emoji are 120 UTF-16 units. A limit counted in units would stop after 25 of them, while
  // one counted in characters keeps fifty, which is 100 units.
  title->insert(many);
  EXPECT_EQ(title->text().size(), 100) << "50 characters of two UTF-16 units each";
  EXPECT_TRUE(title->text().endsWith(emoji)) << "no half character";

  QLineEdit* resolution = control<QLineEdit>(f->页基本信息(), "编辑框分辨率");
  resolution->clear();
  // Letters and spaces are dropped and the digits around them are joined, so an insert is filtered
  // and not refused as a whole.
  resolution->insert("480x800 px");
  EXPECT_EQ(resolution->text(), "480800");
  QLineEdit* system = control<QLineEdit>(f->页基本信息(), "编辑框系统版本");
  system->clear();
  // Four digits are cut to the limit of three. The x that follows then leaves the text as it is.
  system->insert("2023");
  EXPECT_EQ(system->text(), "202");
  system->insert("x");
  EXPECT_EQ(system->text(), "202");
}

// The title is longer than both the typing limit of 50 and QLineEdit's default maximum length of
// 32767. It must pass from file to field and back without losing a character.
TEST(TypingLimits, ALongTextFromTheFileShowsAndSavesWhole) {
  Fixture f;
  const std::string title(40000, 'x');
  test::writeBytes(f.project / "description.xml",
                   "\xEF\xBB\xBF<?xml version=\"1.0\"?><MIUI-Theme><title>" + title +
                       "</title><author>Li</author><version>1</version><uiVersion>12</uiVersion></MIUI-Theme>");
  f.open();
  QLineEdit* field = control<QLineEdit>(f->页基本信息(), "编辑框主题名称");
  EXPECT_EQ(field->text().size(), 40000);
  // A title shortened while loading would differ from the file. Text that merely came from the
  // file must not count as an edit.
  EXPECT_FALSE(f->页基本信息()->hasUnsavedEdits());
  field->setCursorPosition(40000);
  // 39999 characters are still far above the limit, so the next key, a letter, must be refused
  // although a character was just removed.
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(field->text().size(), 39999) << "deleting works";
  QTest::keyClick(field, Qt::Key_A);
  EXPECT_EQ(field->text().size(), 39999) << "typing does not make it longer";
  field->setText(QString::fromStdString(title));
  control<QPushButton>(f->页基本信息(), "按钮保存摘要")->click();
  const std::string saved = test::readBytes(f.project / "description.xml");
  EXPECT_NE(saved.find("<title>" + title + "</title>"), std::string::npos);
  EXPECT_NE(saved.find("<uiVersion>12</uiVersion>"), std::string::npos);
}

TEST(QtTexts, StandardButtonsSpeakChinese) {
  // A default QLocale takes the application's current default, so it must be made before the
  // translation is installed and changes that default.
  const QLocale before;
  ASSERT_TRUE(installQtTranslation(*qApp)) << "qt6-translations-l10n is installed by scripts/install-deps";
  // Each text is looked up under its Qt class name, so these three lines check that the platform,
  // file dialog and file system model texts are all loaded.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "查找范围：");
  EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Date Modified"), "修改日期");
  EXPECT_EQ(QLocale().language(), QLocale::Chinese) << "dates as the dialog shows them";
  QLocale::setDefault(before);
  // Undoes the installation for the tests that run later in the same process. findChildren returns
  // a list of its own, so deleting the translators while walking through it is fine.
  for (QTranslator* texts : qApp->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(texts);
    delete texts;
  }
}

}  // namespace
}  // namespace quillora
