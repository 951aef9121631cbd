// Edits that were not saved are never lost without a question, and entry
// changes can be undone.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/version.h"
#include "package/pack_window.h"
#include "package/unpack_window.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The title equals the project folder's name, Ocean; tests change the title to Sea to tell the two
// apart.
const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n    <title>Ocean</title>\r\n"
    "    <author>Li</author>\r\n    <version>1.0</version>\r\n    <uiVersion>2</uiVersion>\r\n</MIUI-Theme>";
// Two entries, so that one is left in the list after a row is deleted.
const std::string kValuesA =
    "\xEF\xBB\xBF<MIUI_Theme_Values><color name=\"a1\">#ff0000</color><color name=\"a2\">#00ff00</color>"
    "</MIUI_Theme_Values>";
const std::string kValuesB = "\xEF\xBB\xBF<MIUI_Theme_Values><integer name=\"b1\">3</integer></MIUI_Theme_Values>";

// A window with the project Ocean open and two components, alpha and beta, plus helpers that work
// its controls as a user would. Yes or no questions take their replies from fake.answers and save
// questions from fake.saveAnswers; a save question that finds no reply queued counts as cancelled.
struct Fixture : test::TestWindow {
  fs::path project;
  // The files come first, since opening the project is what reads the description and fills the
  // component selector.
  Fixture() {
    project = programDir.path() / "themes" / "Ocean";
    test::writeBytes(project / "description.xml", kDescription);
    test::writeBytes(project / "alpha/theme_values.xml", kValuesA);
    test::writeBytes(project / "beta/theme_values.xml", kValuesB);
    openProject(*window, (project / "description.xml").string());
  }
  // Dialogs closed with deleteLater wait for an event loop that a test may not run again. They are
  // deleted here, while the window and the fake still exist.
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  StylePage& style() { return *window->页样式编辑(); }
  DescriptionPage& basic() { return *window->页基本信息(); }
  QTableView* list() { return control<QTableView>(&style(), "超级列表框样式条目"); }
  QComboBox* selector() { return control<QComboBox>(&style(), "组合框样式目录"); }
  // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
  // the signal is emitted by hand. Afterwards the selector may stand on the earlier component
  // again, if the save question was cancelled.
  void choose(const char* name) {
    const int index = selector()->findText(QString::fromUtf8(name));
    selector()->setCurrentIndex(index);
    emit selector()->activated(index);
  }
  QString nameAt(int row) { return toQString(entryRow(list(), row).name); }
  // A closed dialog can remain a child of the window until its deferred deletion, so only a
  // visible one counts. Null when none is open.
  EntryWindow* dialog() {
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // The yes to the delete question is queued before the click, because the question is asked and
  // answered within it.
  void deleteRow(int row) {
    list()->selectRow(row);
    fake.answers.push_back(true);
    control<QPushButton>(&style(), "按钮删除条目")->click();
  }
  // Goes through the entry dialog, so its checks apply, including the one for a name already in
  // the list. The ASSERT leaves this helper only, not the test that called it.
  void addRow(const char* name, const char* value) {
    control<QPushButton>(&style(), "按钮添加条目")->click();
    EntryWindow* d = dialog();
    ASSERT_NE(d, nullptr);
    control<QLineEdit>(d, "编辑框条目名称")->setText(QString::fromUtf8(name));
    control<QComboBox>(d, "组合框条目类型")->setEditText("color");
    control<QLineEdit>(d, "编辑框条目值")->setText(QString::fromUtf8(value));
    control<QPushButton>(d, "按钮确定")->click();
  }
  // Counts save questions alone; warnings, errors and delete questions are in the same list but
  // add 0.
  int asked() {
    int count = 0;
    for (const auto& box : fake.shown) count += box.kind == "askSave";
    return count;
  }
  std::string fileOf(const char* component) { return test::readBytes(project / component / "theme_values.xml"); }
};

// The name in the caption is the project folder's, which is why it still reads Ocean when the
// title becomes Sea. The star follows a comparison with what the file holds, so typing the old
// title again removes it.
TEST(UnsavedEdits, TheCaptionNamesTheProjectAndStarsUnsavedEdits) {
  Fixture f;
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Ocean");
  control<QLineEdit>(&f.basic(), "编辑框主题名称")->setText("Sea");
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Ocean *");
  control<QLineEdit>(&f.basic(), "编辑框主题名称")->setText("Ocean");
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Ocean") << "back to what the file holds";

  f.choose("alpha");
  f.deleteRow(0);
  EXPECT_TRUE(f.style().hasUnsavedEdits());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Ocean *");
  control<QPushButton>(&f.style(), "按钮保存项目")->click();
  EXPECT_FALSE(f.style().hasUnsavedEdits());
  EXPECT_EQ(f->windowTitle(), QStringLiteral("Quillora V") + kProgramVersion + " - Ocean");
  // Neither the edits nor the plain save brought up a save question.
  EXPECT_EQ(f.asked(), 0);
}

// Runs through the three answers in turn: cancel stays on alpha, save writes alpha and goes on to
// beta, discard leaves beta's file alone and returns to alpha.
TEST(UnsavedEdits, SwitchingComponentAsksAndCancelKeepsEverything) {
  Fixture f;
  f.choose("alpha");
  f.deleteRow(0);
  const std::string before = f.fileOf("alpha");

  f.choose("beta");  // 取消: the empty script
  ASSERT_EQ(f.asked(), 1);
  EXPECT_EQ(f.fake.shown.back().caption, "选择项目"_text);
  // The question has to name the component with the edits, not the one just picked.
  EXPECT_NE(f.fake.shown.back().text.find("alpha"), Text::npos);
  EXPECT_EQ(f.selector()->currentText(), "alpha") << "the selector goes back to the component shown";
  ASSERT_EQ(entryRowCount(f.list()), 1);
  EXPECT_EQ(f.nameAt(0), "a2");
  EXPECT_TRUE(f.style().hasUnsavedEdits());

  f.fake.saveAnswers.push_back(SaveChoice::Save);
  f.choose("beta");
  // By the time the question is answered the selector already stands on beta, so the save must go
  // by the component whose entries are shown. Otherwise alpha's rows would end up in beta's file.
  EXPECT_NE(f.fileOf("alpha"), before) << "saved into the component that was shown";
  EXPECT_EQ(f.fileOf("alpha").find("a1"), std::string::npos);
  EXPECT_EQ(f.selector()->currentText(), "beta");
  ASSERT_EQ(entryRowCount(f.list()), 1);
  EXPECT_EQ(f.nameAt(0), "b1");
  EXPECT_FALSE(f.style().hasUnsavedEdits());

  f.deleteRow(0);
  f.fake.saveAnswers.push_back(SaveChoice::Discard);
  f.choose("alpha");
  // One row and not two, because the deletion of a1 was saved in the step before.
  EXPECT_EQ(entryRowCount(f.list()), 1) << "alpha as saved";
  EXPECT_EQ(f.fileOf("beta"), kValuesB) << "discarded, not written";
  EXPECT_EQ(f.asked(), 3);
}

// Each reload button is clicked three times: with only the other page edited, with its own page
// edited and the question cancelled, and again with the edits discarded.
TEST(UnsavedEdits, EveryReloadAsksOnlyForItsOwnPage) {
  struct Case {
    const char* caption;
    // A function and not a pointer to the button, as every case builds a new window and the
    // buttons exist only from then on.
    QPushButton* (*button)(Fixture&);
    bool descriptionEdited;
  };
  const Case cases[] = {
      {"刷新", [](Fixture& f) { return control<QPushButton>(&f.basic(), "按钮刷新摘要"); }, true},
      {"刷新项目", [](Fixture& f) { return control<QPushButton>(&f.style(), "按钮刷新项目"); }, false},
      {"刷新条目", [](Fixture& f) { return control<QPushButton>(&f.style(), "按钮刷新条目"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    Fixture f;
    f.choose("alpha");
    // The other page's edit is not this reload's business.
    if (c.descriptionEdited) f.deleteRow(0);
    else
      control<QLineEdit>(&f.basic(), "编辑框主题作者")->setText("Wang");
    c.button(f)->click();
    EXPECT_EQ(f.asked(), 0) << "nothing of this page is unsaved";
    // Reloading may have left the list without alpha's rows, so the component is chosen once more
    // before a row is deleted. With nothing unsaved on the page this asks nothing, and the count
    // below still comes to 1.
    if (!c.descriptionEdited) f.choose("alpha");

    if (c.descriptionEdited)
      control<QLineEdit>(&f.basic(), "编辑框主题作者")->setText("Zhao");
    else f.deleteRow(0);
    c.button(f)->click();  // 取消
    ASSERT_EQ(f.asked(), 1);
    EXPECT_EQ(f.fake.shown.back().caption, textFromUtf8(c.caption));
    // The cancelled reload leaves the edit as it was: the typed author, or the one row left after
    // the deletion.
    if (c.descriptionEdited)
      EXPECT_EQ(control<QLineEdit>(&f.basic(), "编辑框主题作者")->text(), "Zhao");
    else EXPECT_EQ(entryRowCount(f.list()), 1);

    f.fake.saveAnswers.push_back(SaveChoice::Discard);
    c.button(f)->click();
    if (c.descriptionEdited) {
      EXPECT_EQ(control<QLineEdit>(&f.basic(), "编辑框主题作者")->text(), "Li");
    }
    EXPECT_FALSE(c.descriptionEdited ? f.basic().hasUnsavedEdits() : f.style().hasUnsavedEdits());
  }
}

// Opening, unpacking and closing would each lose the typed title, so each asks once. The steps
// build on one another: the same edit survives three cancelled questions, then a save that fails,
// and is saved in the end.
TEST(UnsavedEdits, OpeningUnpackingAndClosingAsk) {
  Fixture f;
  control<QLineEdit>(&f.basic(), "编辑框主题名称")->setText("Sea");

  f.fake.chosenFiles.push_back((f.project / "description.xml").string());
  f->菜单打开->trigger();  // 取消
  EXPECT_EQ(f.asked(), 1);
  EXPECT_EQ(f.fake.shown.back().caption, "打开"_text);
  EXPECT_EQ(control<QLineEdit>(&f.basic(), "编辑框主题名称")->text(), "Sea");

  f.fake.chosenFiles.push_back((f.programDir.path() / "Red.mtz").string());
  f->菜单解包->trigger();  // 取消
  EXPECT_EQ(f.asked(), 2);
  EXPECT_EQ(f.fake.shown.back().caption, "解包"_text);
  EXPECT_TRUE(f->findChildren<UnpackWindow*>().isEmpty()) << "nothing unpacked";

  // Shown first, so that isVisible() can tell a refused close from a completed one.
  f->show();
  f->close();  // 取消
  EXPECT_EQ(f.asked(), 3);
  EXPECT_TRUE(f->isVisible());

  // 保存 with a required field empty: the warning, and nothing goes on.
  control<QLineEdit>(&f.basic(), "编辑框主题作者")->clear();
  f.fake.saveAnswers.push_back(SaveChoice::Save);
  // The answer is to save, but the save stops at the empty author. Closing must depend on the
  // result of the save and not just on the answer, or the edits would be lost.
  f->close();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f.fake.shown.back().kind, "warning");
  EXPECT_EQ(test::readBytes(f.project / "description.xml"), kDescription);

  control<QLineEdit>(&f.basic(), "编辑框主题作者")->setText("Li");
  f.fake.saveAnswers.push_back(SaveChoice::Save);
  f.fake.chosenFiles.push_back((f.project / "description.xml").string());
  // Saves first and then reads the same file again. In the other order the reopened page would
  // show the old title Ocean.
  f->菜单打开->trigger();
  EXPECT_NE(test::readBytes(f.project / "description.xml").find("<title>Sea</title>"), std::string::npos);
  EXPECT_EQ(control<QLineEdit>(&f.basic(), "编辑框主题名称")->text(), "Sea") << "reopened from what was saved";

  const int before = f.asked();
  f->close();
  EXPECT_FALSE(f->isVisible()) << "nothing unsaved: closed without a question";
  EXPECT_EQ(f.asked(), before);
}

// Packing takes the files on disk and replaces nothing on the page. Discard therefore means to
// pack without saving, and the edits stay, unlike when opening or reloading.
TEST(UnsavedEdits, PackingOffersSavingFirst) {
  Fixture f;
  control<QLineEdit>(&f.basic(), "编辑框主题名称")->setText("Sea");
  const Text package = (f.programDir.path() / "Ocean.mtz").string();
  f.fake.chosenFiles.push_back(package);
  f->菜单封包->trigger();  // 取消
  EXPECT_EQ(f.asked(), 1);
  EXPECT_EQ(f.fake.shown.back().caption, "封包"_text);
  EXPECT_TRUE(f->findChildren<PackWindow*>().isEmpty()) << "not packed";

  f.fake.chosenFiles.push_back(package);
  f.fake.saveAnswers.push_back(SaveChoice::Discard);
  f->菜单封包->trigger();
  ASSERT_EQ(f->findChildren<PackWindow*>().size(), 1) << "packed as the files are";
  EXPECT_EQ(test::readBytes(f.project / "description.xml"), kDescription);
  EXPECT_TRUE(f.basic().hasUnsavedEdits()) << "and the edits stay on screen";
  QPushButton* close = control<QPushButton>(f->findChildren<PackWindow*>()[0], "按钮关闭");
  // The close button shows up when the packing has ended; until then the window cannot be
  // dismissed this way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 10000));
  close->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f->findChildren<PackWindow*>().isEmpty(); }, 5000));
  // Removes the closed window for good, so that the count at the end of the test can only mean the
  // window of the next packing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(f->findChildren<PackWindow*>().isEmpty());

  f.fake.chosenFiles.push_back(package);
  f.fake.saveAnswers.push_back(SaveChoice::Save);
  f->菜单封包->trigger();
  EXPECT_NE(test::readBytes(f.project / "description.xml").find("<title>Sea</title>"), std::string::npos)
      << "the package gets the title on screen";
  EXPECT_EQ(f->findChildren<PackWindow*>().size(), 1);
}

// A combo box normally moves to another item when the wheel turns over it. Here that would leave
// alpha while a deletion is unsaved, so a scroll over the page must not change the selection.
TEST(UnsavedEdits, TheWheelOverTheClosedSelectorDoesNothing) {
  Fixture f;
  f->show();
  f.choose("alpha");
  f.deleteRow(0);
  // An angle of -120 is one notch downwards, enough to move an ordinary combo box from alpha to
  // the next item.
  QWheelEvent wheel(QPointF(5, 5), f.selector()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(f.selector(), &wheel);
  EXPECT_EQ(f.selector()->currentText(), "alpha");
  EXPECT_EQ(entryRowCount(f.list()), 1);
  EXPECT_EQ(f.asked(), 0);
}

// Makes three changes, a deletion, an addition and an edit, takes them back with three undos and
// repeats them with three redos. The rows are compared as name=value texts, so their order counts
// too.
TEST(EntryUndo, AddEditAndDeleteAreUndoneAndRedone) {
  Fixture f;
  f->show();
  f->选择夹1()->setCurrentWidget(&f.style());
  f.choose("alpha");
  auto names = [&f] {
    QStringList n;
    for (int r = 0; r < entryRowCount(f.list()); ++r) n << toQString(entryRow(f.list(), r).name + "=" + entryRow(f.list(), r).value);
    return n;
  };
  const QStringList loaded = names();
  f.deleteRow(0);
  f.addRow("c1", "#123456");
  // After the deletion row 0 is a2, and c1 was appended below it.
  f.list()->selectRow(0);
  control<QPushButton>(&f.style(), "按钮编辑条目")->click();
  control<QLineEdit>(f.dialog(), "编辑框条目值")->setText("#ffffff");
  control<QPushButton>(f.dialog(), "按钮确定")->click();
  const QStringList edited = names();
  EXPECT_EQ(edited, QStringList({"a2=#ffffff", "c1=#123456"}));

  EXPECT_EQ(f->菜单撤销->shortcut(), QKeySequence("Ctrl+Z"));
  f->activateWindow();
  // Shortcuts reach the menu action only in the active window, so the key presses have to wait for
  // that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  // A line edit with the focus would take Ctrl+Z for its own text, so the focus goes to the list
  // first.
  f.list()->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(f.window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(names(), loaded) << "the deleted row is back at its place";
  // With every change undone the page counts as unedited again, and there is no step left to undo.
  EXPECT_FALSE(f.style().hasUnsavedEdits()) << "back to the file";
  EXPECT_FALSE(f->菜单撤销->isEnabled());
  for (int i = 0; i < 3; ++i) QTest::keyClick(f.window.get(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(names(), edited);

  // The duplicate-name update is one change too.
  f.fake.answers.push_back(true);
  // A2 matches the existing a2 regardless of letter case. The queued yes lets the dialog update
  // that row, so no third row appears, and a single undo brings the old value back.
  f.addRow("A2", "#000000");
  EXPECT_EQ(names(), QStringList({"a2=#000000", "c1=#123456"})) << "updated, its name kept";
  f->菜单撤销->trigger();
  EXPECT_EQ(names(), edited);

  // Undo acts on the page shown only, and a reload starts afresh.
  f->选择夹1()->setCurrentWidget(&f.basic());
  EXPECT_FALSE(f->菜单撤销->isEnabled());
  // Triggering the disabled action must leave the list of the hidden page alone.
  f->菜单撤销->trigger();
  EXPECT_EQ(names(), edited);
  f->选择夹1()->setCurrentWidget(&f.style());
  f.fake.saveAnswers.push_back(SaveChoice::Discard);
  control<QPushButton>(&f.style(), "按钮刷新条目")->click();
  EXPECT_EQ(names(), loaded);
  // Both directions are dropped. An older step applied to freshly loaded rows could hit the wrong
  // one.
  EXPECT_EQ(f.style().undoStack->count(), 0);
  EXPECT_FALSE(f->菜单撤销->isEnabled());
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// Undo puts back the whole row, with whatever the file gave it beyond the four
// texts, so saving after undoing everything writes the file as it was.
TEST(EntryUndo, UndoingEverythingSavesTheFileAsItWas) {
  Fixture f;
  // The comment and the product attribute have no place among an entry's four texts. They can
  // survive the deletion of a1 only if the undo step keeps the whole row.
  const std::string original =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n"
      "    <!-- header -->\r\n    <color name=\"a1\" product=\"tablet\">#ff0000</color>\r\n"
      "    <color name=\"a2\">#00ff00</color>\r\n</MIUI_Theme_Values>";
  // Written after the fixture opened the project but before alpha is chosen, which is when its
  // entries are read.
  test::writeBytes(f.project / "alpha/theme_values.xml", original);
  f.choose("alpha");
  f.deleteRow(0);
  f.list()->selectionModel()->clear();
  // With a1 gone, row 0 is a2, so the two changes concern different entries.
  selectEntryRow(f.list(), 0);
  control<QPushButton>(&f.style(), "按钮编辑条目")->click();
  ASSERT_NE(f.dialog(), nullptr);
  control<QLineEdit>(f.dialog(), "编辑框条目值")->setText("#0000ff");
  control<QPushButton>(f.dialog(), "按钮确定")->click();
  // The first undo takes back the new value of a2, the second puts a1 back above it.
  f.style().undoStack->undo();
  f.style().undoStack->undo();
  f.fake.answers.push_back(true);  // in case the file is not taken as read whole
  control<QPushButton>(&f.style(), "按钮保存项目")->click();
  EXPECT_EQ(f.fileOf("alpha"), original);
}

}  // namespace
}  // namespace quillora
