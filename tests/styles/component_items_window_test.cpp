// The selector's items as theme repositories give them: components kept as
// archives, expanded on request; night values edited like the day ones; a name
// that is both a folder and an archive refused.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <filesystem>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/encoding.h"
#include "shell/widgets_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "styles/theme_layouts.h"
#include "support/settled_pictures.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Gives the bytes of an 8 by 8 PNG of one colour, saved to a temporary file and read back. The
// process id in the name keeps test processes running side by side off each other's file; within
// one process the file is gone again before the next call.
std::string png(QColor colour) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(colour);
  const fs::path file = fs::temp_directory_path() / ("quillora-png-" + std::to_string(::getpid()) + ".png");
  image.save(QString::fromStdString(file.string()), "PNG");
  std::string bytes = readBytes(file);
  fs::remove(file);
  return bytes;
}

// A test window with a project under themes/repo of its program folder. A test writes the
// project's files and then calls open(); files added later need a refresh before the page shows
// them. The helpers look their controls up on each call and work them as a user would.
struct Fixture : test::TestWindow {
  fs::path project;

  Fixture() {
    project = programDir.path() / "themes" / "repo";
    writeBytes(project / "description.xml", "<theme><title><![CDATA[t]]></title></theme>");
  }
  // Qt deletes widgets given to deleteLater when this event is delivered, which needs a running
  // event loop. Delivering it here frees them while the window and the program folder still exist,
  // as the base class is destroyed after this body.
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  StylePage& page() { return *window->页样式编辑(); }
  QComboBox* selector() { return control<QComboBox>(&page(), "组合框样式目录"); }
  QTableView* list() { return control<QTableView>(&page(), "超级列表框样式条目"); }
  void open() { openProject(*window, (project / "description.xml").string()); }

  QStringList items() {
    QStringList shown;
    for (int i = 0; i < selector()->count(); ++i) shown << selector()->itemText(i);
    return shown;
  }
  void choose(const std::string& shown) {
    const int index = selector()->findText(q(shown), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A failed ASSERT leaves this helper and not the test, which then goes on with the item chosen
    // before.
    ASSERT_NE(index, -1) << shown;
    selector()->setCurrentIndex(index);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand.
    emit selector()->activated(index);
  }
  // Reads the model the view shows, so a search in force narrows the result: after a search for
  // drawable/b a single row comes back.
  QStringList values() {
    QStringList shown;
    for (int r = 0; r < list()->model()->rowCount(); ++r)
      shown << list()->model()->index(r, EntryListModel::ValueColumn).data().toString();
    return shown;
  }
  // The colour in the middle of a row's thumbnail; invalid when it has none.
  QColor thumbnailColour(int row) {
    // A row without a picture gives a variant of another type. Its value<QPixmap>() would be a
    // null pixmap with no pixel to read, so the type is looked at first.
    const QVariant shown = test::settledThumbnail(list(), row);
    if (shown.typeId() != QMetaType::QPixmap) return QColor();
    return shown.value<QPixmap>().toImage().pixelColor(8, 8);
  }
  // Hidden dialogs are passed over, because one that was closed can remain a child of the window
  // until its deferred delete is delivered.
  EntryWindow* dialog() {
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // Changes a value through the dialog and leaves the file alone; saving is a step of its own. The
  // row is counted as the list shows it. This works as long as the edit button's click() returns
  // with the dialog still open, since the lines after it fill the dialog in.
  void editValue(int row, const char* value) {
    list()->selectRow(row);
    control<QPushButton>(&page(), "按钮编辑条目")->click();
    EntryWindow* d = dialog();
    ASSERT_NE(d, nullptr);
    control<QLineEdit>(d, "编辑框条目值")->setText(QString::fromUtf8(value));
    control<QPushButton>(d, "按钮确定")->click();
  }
};

const std::string kComponentValues = test::valuesFile(
    "    <color name=\"bg\">#111111</color>\n"
    "    <drawable name=\"icon\">@drawable/a</drawable>\n");

TEST(ComponentItemsWindow, AnArchiveIsExpandedOnRequestAndThenEditedLikeAFolder) {
  if (!test::haveProgram("/usr/bin/zip")) GTEST_SKIP() << "Info-ZIP zip is not installed";
  Fixture f;
  test::writeTree(f.project / "made", {{"theme_values.xml", kComponentValues},
                                       {"res/drawable-xxhdpi/a.png", png(Qt::red)}});
  // The skip above looks for /usr/bin/zip, so the first maker has to remain the one that uses that
  // program.
  ASSERT_TRUE(test::zipFolderAs(test::archiveMakers().front(), f.project / "made", f.project / "framework-res"));
  const std::string archive = readBytes(f.project / "framework-res");
  f.open();
  EXPECT_EQ(f.items(), QStringList({"framework-res（压缩）"}));

  f.choose("framework-res（压缩）");
  EXPECT_EQ(control<DoubleClickLabel>(&f.page(), "标签样式文件")->text(),
            q("压缩的组件：" + (f.project / "framework-res").string() + "，展开后即可编辑"));
  EXPECT_FALSE(control<QPushButton>(&f.page(), "按钮展开项目")->isHidden());
  EXPECT_TRUE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isHidden());
  // Adding and saving must both do nothing while an archive is chosen: no dialog, no message, and
  // the archive's bytes as they were.
  control<QPushButton>(&f.page(), "按钮添加条目")->click();
  control<QPushButton>(&f.page(), "按钮保存项目")->click();
  EXPECT_EQ(f.dialog(), nullptr) << "an archive has no entries to add to";
  EXPECT_TRUE(f.fake.shown.empty());
  EXPECT_EQ(readBytes(f.project / "framework-res"), archive);

  control<QPushButton>(&f.page(), "按钮展开项目")->click();
  EXPECT_TRUE(f.fake.shown.empty());
  EXPECT_TRUE(fs::is_directory(f.project / "framework-res"));
  // Nothing is chosen again here: the page itself has to move the selection from the archive's
  // item to the folder that replaced it.
  EXPECT_EQ(f.items(), QStringList({"framework-res"}));
  EXPECT_EQ(f.selector()->currentText(), "framework-res");
  EXPECT_TRUE(control<QPushButton>(&f.page(), "按钮展开项目")->isHidden());
  EXPECT_EQ(f.values(), QStringList({"#111111", "@drawable/a"}));
  EXPECT_EQ(f.thumbnailColour(1), QColor(Qt::red));

  f.editValue(0, "#222222");
  control<QPushButton>(&f.page(), "按钮保存项目")->click();
  EXPECT_NE(readBytes(f.project / "framework-res/theme_values.xml").find("#222222"), std::string::npos);
  EXPECT_TRUE(test::parsesAsXml(f.project / "framework-res/theme_values.xml"));
}

TEST(ComponentItemsWindow, AnArchiveTheReaderRefusesStaysAndTheUserIsToldWhy) {
  Fixture f;
  const std::string hostile =
      test::buildArchive({test::fileEntry("theme_values.xml", kComponentValues), test::fileEntry("../../evil", "x")});
  writeBytes(f.project / "lockscreen", hostile);
  f.open();
  f.choose("lockscreen（压缩）");
  control<QPushButton>(&f.page(), "按钮展开项目")->click();
  // An ASSERT, because the next lines read shown[0], which an empty list does not have.
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "error");
  EXPECT_EQ(f.fake.shown[0].caption, "展开"_text);
  EXPECT_EQ(f.fake.shown[0].text, "展开lockscreen失败：不安全的文件名（../../evil）。压缩包保持原样。"_text);
  EXPECT_EQ(readBytes(f.project / "lockscreen"), hostile);
  EXPECT_EQ(f.selector()->currentText(), "lockscreen（压缩）");
  EXPECT_FALSE(fs::exists(f.programDir.path() / "evil"));
  // The two are description.xml and the archive. directory_iterator lists dot names as well, so a
  // hidden work folder would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.project), fs::directory_iterator()), 2) << "nothing left behind";
}

TEST(ComponentItemsWindow, ANameThatIsBothAFolderAndAnArchiveIsRefusedByName) {
  Fixture f;
  // The folder and the archive differ in letter case and still clash, because components are
  // matched without it.
  writeBytes(f.project / "Framework-Res/theme_values.xml", kComponentValues);
  writeBytes(f.project / "framework-res", test::buildArchive({test::fileEntry("theme_values.xml", kComponentValues)}));
  writeBytes(f.project / "icons/theme_values.xml", kComponentValues);
  f.open();
  // Three components on the disk give two items: the folder and the archive share one, and icons
  // has its own.
  EXPECT_EQ(f.items().size(), 2);
  EXPECT_TRUE(f.items().contains("framework-res（重名）"));
  f.choose("framework-res（重名）");
  EXPECT_EQ(control<DoubleClickLabel>(&f.page(), "标签样式文件")->text(),
            q("framework-res 既有目录又有同名压缩包，无法编辑：请删除或改名其一后刷新项目"));
  EXPECT_TRUE(control<QPushButton>(&f.page(), "按钮展开项目")->isHidden());
  EXPECT_TRUE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isHidden());
  EXPECT_EQ(f.list()->model()->rowCount(), 0);
  control<QPushButton>(&f.page(), "按钮添加条目")->click();
  EXPECT_EQ(f.dialog(), nullptr);
}

// A component as the second corpus keeps it: night values and night pictures
// beside the day ones.
struct NightFixture : Fixture {
  const std::string day = test::valuesFile(
      "    <color name=\"bg\">#ffffff</color>\n"
      "    <drawable name=\"icon\">@drawable/a</drawable>\n"
      "    <drawable name=\"badge\">@drawable/b</drawable>\n");
  // The first three entries match the day file's by name and order. The fourth, with a value that
  // is no colour, exists at night alone, which gives the status bar something to count and the
  // deletion test a row to remove.
  const std::string night = test::valuesFile(
      "    <color name=\"bg\">#000000</color>\n"
      "    <drawable name=\"icon\">@drawable/a</drawable>\n"
      "    <drawable name=\"badge\">@drawable/b</drawable>\n"
      "    <color name=\"bg\" package=\"android\">#zz</color>\n");
  // Fixture's constructor has set project by now, as a base class is built before the members of
  // the derived one.
  const fs::path component = project / "com.android.systemui";

  NightFixture() {
    // Picture a is red by day and blue at night, while b is green and has no night version. Blue
    // therefore proves that the night folder is searched first, and green that the component's own
    // folder is searched after it. com.miui.home has no night values, which leaves them to be
    // created.
    writeBytes(component / "theme_values.xml", day);
    writeBytes(component / "res/drawable-xxhdpi/a.png", png(Qt::red));
    writeBytes(component / "res/drawable-xxhdpi/b.png", png(Qt::green));
    writeBytes(component / "nightmode/theme_values.xml", night);
    writeBytes(component / "nightmode/res/drawable-xxhdpi/a.png", png(Qt::blue));
    writeBytes(project / "com.miui.home/theme_values.xml", day);
    open();
  }
};

TEST(ComponentItemsWindow, NightValuesAreListedAfterTheirComponentWithTheirOwnPictures) {
  NightFixture f;
  const QStringList items = f.items();
  const int dayAt = static_cast<int>(items.indexOf("com.android.systemui"));
  ASSERT_NE(dayAt, -1);
  // value() gives an empty string past the end, so a missing night item fails the comparison and
  // does not stop the program.
  EXPECT_EQ(items.value(dayAt + 1), "com.android.systemui（夜间）");
  EXPECT_EQ(items.size(), 3);

  f.choose("com.android.systemui（夜间）");
  EXPECT_EQ(control<DoubleClickLabel>(&f.page(), "标签样式文件")->text(),
            q("样式文件：" + (f.component / "nightmode/theme_values.xml").string()));
  EXPECT_EQ(f.values(), QStringList({"#000000", "@drawable/a", "@drawable/b", "#zz"}));
  EXPECT_EQ(f.thumbnailColour(1), QColor(Qt::blue)) << "the night picture first";
  EXPECT_EQ(f.thumbnailColour(2), QColor(Qt::green)) << "then the component's own";
  EXPECT_TRUE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isHidden());
  EXPECT_EQ(f.window->状态条1窗格1->text(), q("1 个条目的值与类型不符")) << "the night file's #zz";
  // The entry dialog shows the same picture, larger.
  f.list()->selectRow(1);
  control<QPushButton>(&f.page(), "按钮编辑条目")->click();
  ASSERT_NE(f.dialog(), nullptr);
  test::settlePictures(f.dialog());
  const QPixmap shown = control<QLabel>(f.dialog(), "标签图片")->pixmap();
  ASSERT_FALSE(shown.isNull());
  EXPECT_EQ(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
  // Cancelled, so that no dialog and no edit is in the way when another item is chosen.
  control<QPushButton>(f.dialog(), "按钮取消")->click();

  f.choose("com.android.systemui");
  EXPECT_EQ(f.values(), QStringList({"#ffffff", "@drawable/a", "@drawable/b"}));
  // The same row and the same @drawable/a were blue a moment ago; a picture remembered by its name
  // alone would still be blue here.
  EXPECT_EQ(f.thumbnailColour(1), QColor(Qt::red));
  EXPECT_TRUE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isHidden()) << "it has night values already";
}

TEST(ComponentItemsWindow, NightValuesAreEditedUndoneAskedAboutAndSavedOnTheirOwnFile) {
  NightFixture f;
  f->选择夹1()->setCurrentWidget(&f.page());
  f.choose("com.android.systemui（夜间）");
  f.editValue(0, "#123456");
  EXPECT_TRUE(f.page().hasUnsavedEdits());

  // Leaving asks about the night file by its item; Cancel stays.
  f.fake.saveAnswers = {SaveChoice::Cancel};
  f.choose("com.android.systemui");
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].text, "样式条目（com.android.systemui（夜间））有未保存的修改，是否保存？"_text);
  // choose() had already moved the selector to the day item before the question came, so Cancel
  // has to put the selector back as well as keep the rows.
  EXPECT_EQ(f.selector()->currentText(), "com.android.systemui（夜间）");
  EXPECT_EQ(f.values().value(0), "#123456");

  f->菜单撤销->trigger();
  EXPECT_EQ(f.values().value(0), "#000000");
  // Undoing the one edit returns to the values as read, and the page must then count as unchanged.
  EXPECT_FALSE(f.page().hasUnsavedEdits());
  f->菜单重做->trigger();
  EXPECT_EQ(f.values().value(0), "#123456");

  // Deleting and searching act on the night rows.
  f.list()->selectRow(3);
  // The reply is queued before the click, as the deletion asks for it at once. Row 3 is the night
  // file's fourth entry, #zz, whose absence from the saved file is checked below.
  f.fake.answers = {true};
  control<QPushButton>(&f.page(), "按钮删除条目")->click();
  control<QLineEdit>(&f.page(), "编辑框搜索条目")->setText("drawable/b");
  EXPECT_EQ(f.values(), QStringList({"@drawable/b"}));
  control<QLineEdit>(&f.page(), "编辑框搜索条目")->clear();

  // The messages so far, the question about leaving among them, are dropped so that an empty list
  // speaks for the save alone.
  f.fake.shown.clear();
  control<QPushButton>(&f.page(), "按钮保存项目")->click();
  EXPECT_TRUE(f.fake.shown.empty()) << "a save that worked asks nothing";
  EXPECT_EQ(f->状态条1窗格1->text(), q("已保存 " + (f.component / "nightmode/theme_values.xml").string()));
  const std::string saved = readBytes(f.component / "nightmode/theme_values.xml");
  EXPECT_NE(saved.find("#123456"), std::string::npos);
  EXPECT_EQ(saved.find("#zz"), std::string::npos);
  EXPECT_TRUE(test::parsesAsXml(f.component / "nightmode/theme_values.xml"));
  EXPECT_EQ(readBytes(f.component / "theme_values.xml"), f.day) << "the day file is another file";

  // 刷新条目 reads the night file again.
  writeBytes(f.component / "nightmode/theme_values.xml", test::valuesFile("<color name=\"x\">#1</color>"));
  // The edits were saved above, so reading the file again has no unsaved change to ask about.
  control<QPushButton>(&f.page(), "按钮刷新条目")->click();
  EXPECT_EQ(f.values(), QStringList({"#1"}));
}

TEST(ComponentItemsWindow, NightValuesAreMadeFromTheDayFileOnceItsEditsAreSettled) {
  NightFixture f;
  writeBytes(f.project / "com.miui.home/nightmode/res/drawable-xxhdpi/a.png", png(Qt::blue));
  writeBytes(f.project / "lockscreen/nightmode/res/drawable-xxhdpi/a.png", png(Qt::blue));
  // The fixture opened the project before these pictures were written, so the project has to be
  // listed again for lockscreen to appear.
  control<QPushButton>(&f.page(), "按钮刷新项目")->click();
  f.choose("lockscreen");
  // Hidden and disabled mean different things: the button is hidden where night values exist or
  // the item is no plain folder, and disabled where the folder has no day file to copy.
  EXPECT_FALSE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isHidden());
  EXPECT_FALSE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isEnabled()) << "no day values to copy";

  f->选择夹1()->setCurrentWidget(&f.page());
  f.choose("com.miui.home");
  ASSERT_FALSE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isHidden());
  ASSERT_TRUE(control<QPushButton>(&f.page(), "按钮创建夜间值")->isEnabled());
  f.editValue(0, "#abcdef");
  f.fake.saveAnswers = {SaveChoice::Save};
  control<QPushButton>(&f.page(), "按钮创建夜间值")->click();
  // A lower bound, as what matters is that the question about the unsaved edit came first; its
  // caption names the action that raised it.
  ASSERT_GE(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].caption, "创建夜间值"_text);

  const fs::path made = f.project / "com.miui.home/nightmode/theme_values.xml";
  EXPECT_EQ(readBytes(made), readBytes(f.project / "com.miui.home/theme_values.xml"));
  // Equal files alone would also pass if the edit had been lost from both and each still held
  // #ffffff.
  EXPECT_NE(readBytes(made).find("#abcdef"), std::string::npos) << "the edits saved before the copy";
  EXPECT_EQ(f.selector()->currentText(), "com.miui.home（夜间）");
  EXPECT_EQ(f.values().value(0), "#abcdef");
  // The night picture was there before the night values were, and is picked up as soon as they
  // exist.
  EXPECT_EQ(f.thumbnailColour(1), QColor(Qt::blue));
  EXPECT_FALSE(f.page().hasUnsavedEdits());
}

}  // namespace
}  // namespace quillora
