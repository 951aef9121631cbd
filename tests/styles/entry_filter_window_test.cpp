// The entry list's search, sorting, marks, tooltips and thumbnails: all of
// them act on what the view shows, never on the rows or their order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <filesystem>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "project/encoding.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "support/scratch.h"
#include "support/settled_pictures.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

using Row = std::array<std::string, 4>;  // name, kind, value, scope, in UTF-8
using Rows = std::vector<Row>;

// Both input files and expected saves start with these three bytes, so a save that drops the mark
// fails the byte comparison.
const std::string kBom = "\xEF\xBB\xBF";

QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Builds the exact bytes used both as input for openWith and as the expected result of saved, so
// indentation, CRLF line ends and the missing line break after the last tag must match what the
// program writes. Values go in unescaped, so rows must not hold ampersands, angle brackets or
// quotes. Any scope other than android is dropped without notice.
std::string fileOf(const Rows& rows) {
  std::string text = kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n";
  for (const Row& r : rows)
    text += "    <" + r[1] + " name=\"" + r[0] + "\"" + (r[3] == "android" ? " package=\"android\"" : "") + ">" + r[2] +
            "</" + r[1] + ">\r\n";
  return text + "</MIUI_Theme_Values>";
}

// The tests rely on these positions: ButtonColor is file row 0, text_size row 1, accent row 2. The
// word button occurs in the name of row 0 but only in the value of row 2, which is how the search
// on both columns is told apart from a search on names.
const Rows kRows = {
    {"ButtonColor", "color", "#ff0000", ""},
    {"text_size", "dimen", "12sp", "android"},
    {"accent", "color", "@color/button_bg", ""},
    {"标题颜色", "color", "#00ff00", ""},
    {"Zebra", "integer", "4", ""},
};

// Opens a window on a project in the scratch program folder and drives it through its controls.
// The base is constructed first, so programDir exists by the time project is derived from it.
struct Fixture : test::TestWindow {
  fs::path project = programDir.path() / "themes" / "mytheme";

  Fixture() { test::writeBytes(project / "description.xml", ""); }
  // Delivers pending deleteLater calls while the base's window still exists, because this body
  // runs before the base is destroyed.
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  StylePage& page() { return *window->页样式编辑(); }
  QTableView* list() { return control<QTableView>(&page(), "超级列表框样式条目"); }
  QLineEdit* search() { return control<QLineEdit>(&page(), "编辑框搜索条目"); }
  QString status() { return window->状态条1窗格1->text(); }

  // The order matters: the component's file has to be on disk before the project is opened, and
  // the selector can only offer the component after that.
  void openWith(const std::string& component, const std::string& bytes) {
    test::writeBytes(project / component / "theme_values.xml", bytes);
    openProject(*window, (project / "description.xml").string());
    choose(component);
  }
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
  // signal is emitted by hand. A failed assertion leaves only this helper; the calling test runs
  // on.
  void choose(const std::string& component) {
    QComboBox* selector = control<QComboBox>(&page(), "组合框样式目录");
    const int index = selector->findText(q(component));
    ASSERT_NE(index, -1);
    selector->setCurrentIndex(index);
    emit selector->activated(index);
  }
  // Reads whichever model the list has at the moment, so the names come filtered and in the order
  // shown, not in the file's order.
  std::vector<std::string> shownNames() {
    std::vector<std::string> names;
    for (int r = 0; r < list()->model()->rowCount(); ++r)
      names.push_back(list()->model()->index(r, 0).data().toString().toStdString());
    return names;
  }
  // Matches the name exactly, letter case included. If the row is hidden the test fails here and
  // the selection stays as it was.
  void selectShown(const std::string& name) {
    for (int r = 0; r < list()->model()->rowCount(); ++r)
      if (list()->model()->index(r, 0).data().toString().toStdString() == name) return list()->selectRow(r);
    ADD_FAILURE() << name << " is not shown";
  }
  // Skips entry windows that are children but not visible, and gives null when none is open, so
  // callers check before using it.
  EntryWindow* dialog() {
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    return nullptr;
  }
  // Sets all four fields, so an empty string in the row also clears what the dialog had filled in.
  // The click may raise a question, so its answer must be queued in fake.answers beforehand.
  void commit(const Row& r) {
    EntryWindow* d = dialog();
    ASSERT_NE(d, nullptr);
    control<QLineEdit>(d, "编辑框条目名称")->setText(q(r[0]));
    control<QComboBox>(d, "组合框条目类型")->setEditText(q(r[1]));
    control<QLineEdit>(d, "编辑框条目值")->setText(q(r[2]));
    control<QComboBox>(d, "组合框作用范围")->setEditText(q(r[3]));
    control<QPushButton>(d, "按钮确定")->click();
  }
  // Saves through the button and reads the file back whole, so comparing with fileOf also covers
  // rows the search hides.
  std::string saved(const std::string& component) {
    control<QPushButton>(&page(), "按钮保存项目")->click();
    return test::readBytes(project / component / "theme_values.xml");
  }
};

TEST(EntryFilter, ShowsRowsWhoseNameOrValueHoldsTheTextAndCommandsActOnTheirFileRows) {
  Fixture f;
  f.openWith("c", fileOf(kRows));
  EXPECT_EQ(f.search()->placeholderText(), QString::fromUtf8("搜索"));
  EXPECT_GE(f.search()->x(), control<QPushButton>(&f.page(), "按钮删除条目")->geometry().right())
      << "beside the buttons, above the list";
  EXPECT_LE(f.search()->geometry().bottom(), f.list()->y());
  EXPECT_EQ(f.search()->geometry().right(), f.list()->geometry().right());
  EXPECT_EQ(f.list()->pos(), QPoint(16, 112)) << "the list keeps its place";
  // Moved and widened with the page, it keeps to the buttons' row and the list's edge.
  f->show();
  // Qt holds back move and resize events from hidden widgets, so the page must be current and the
  // window exposed before the geometry checks below mean anything.
  f->选择夹1()->setCurrentWidget(&f.page());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
  control<QPushButton>(&f.page(), "按钮删除条目")->move(232, 70);
  f.list()->resize(600, 300);
  // The box ends where the list does: 304 + 312 = 616, and the list's 16 + 600 is 616 too. After
  // the second move 304 + 144 = 448 matches 16 + 432. Its top follows the button's, two pixels
  // lower: 70 gives 72 and 80 gives 82.
  EXPECT_EQ(f.search()->geometry(), QRect(304, 72, 312, 20));
  control<QPushButton>(&f.page(), "按钮删除条目")->move(232, 80);
  f.list()->resize(432, 232);
  EXPECT_EQ(f.search()->geometry(), QRect(304, 82, 144, 20));

  QTest::keyClicks(f.search(), "BUTTON");
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"ButtonColor", "accent"})) << "by name or value, any case";
  f.search()->setText(QString::fromUtf8("标题"));
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"标题颜色"}));
  f.search()->setText("nothing like it");
  EXPECT_TRUE(f.shownNames().empty());
  // Under button, accent is shown row 1; under accent it becomes shown row 0. The selection has to
  // be carried over by file row, which stays 2.
  f.search()->setText("button");
  f.selectShown("accent");
  f.search()->setText("accent");
  EXPECT_EQ(selectedEntryRow(f.list()), 2) << "a selected row still shown stays selected";
  f.search()->setText("button");

  // Edit and delete the second shown row, which is the file's third.
  f.selectShown("accent");
  EXPECT_EQ(selectedEntryRow(f.list()), 2);
  control<QPushButton>(&f.page(), "按钮编辑条目")->click();
  ASSERT_NE(f.dialog(), nullptr);
  EXPECT_EQ(f.dialog()->editedRow, 2);
  EXPECT_EQ(control<QLineEdit>(f.dialog(), "编辑框条目值")->text(), "@color/button_bg");
  f.commit({"accent", "color", "#123456", ""});
  // The new value #123456 no longer holds button, and neither does the name, so the filter alone
  // would have hidden this row.
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"ButtonColor", "accent"})) << "an edited row stays in sight";

  // A name only a hidden row has is still a duplicate; Yes updates that row.
  control<QPushButton>(&f.page(), "按钮添加条目")->click();
  // The answer is queued before commit because the question comes up during its click on OK.
  f.fake.answers = {true};
  f.commit({"TEXT_SIZE", "dimen", "14sp", "android"});
  ASSERT_EQ(f.fake.shown.size(), 1u);
  // The name is matched without regard to case, but the message quotes the existing row: its own
  // spelling, its old value 12sp, and row number 2 for file row 1, as the message counts from one.
  EXPECT_EQ(f.fake.shown[0].text, "发现重复条目text_size（第2行 dimen android，值 12sp），是否更新原有条目？"_text);
  // Still five rows, so the hidden one was updated and nothing was appended.
  EXPECT_EQ(entryRowCount(f.list()), 5);

  // A new row that does not match still shows.
  control<QPushButton>(&f.page(), "按钮添加条目")->click();
  f.commit({"new_one", "bool", "true", ""});
  // Neither text_size nor new_one holds button. The first shows because it was just updated, the
  // second because it was just added, and both stand in file order.
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"ButtonColor", "text_size", "accent", "new_one"}));

  f.selectShown("ButtonColor");
  f.fake.answers = {true};
  control<QPushButton>(&f.page(), "按钮删除条目")->click();
  EXPECT_EQ(f.fake.shown.back().text, "确认要删除ButtonColor条目吗？"_text);

  // Hidden rows are saved, in the file's order.
  f.search()->setText("new_one");
  // Only new_one is in sight when saving, yet all five rows are written. The updated row keeps the
  // spelling text_size although TEXT_SIZE was typed.
  EXPECT_EQ(f.saved("c"), fileOf({{"text_size", "dimen", "14sp", "android"},
                                  {"accent", "color", "#123456", ""},
                                  {"标题颜色", "color", "#00ff00", ""},
                                  {"Zebra", "integer", "4", ""},
                                  {"new_one", "bool", "true", ""}}));

  // Escape in the box clears it.
  f.search()->setFocus();
  QTest::keyClick(f.search(), Qt::Key_Escape);
  EXPECT_TRUE(f.search()->text().isEmpty());
  EXPECT_EQ(f.list()->model()->rowCount(), 5);
}

TEST(EntryFilter, CtrlFBringsTheStylePageAndFocusesTheSearchBox) {
  Fixture f;
  f.openWith("c", fileOf(kRows));
  f->show();
  f->activateWindow();
  // hasFocus is true only inside the active window, so being exposed would not be enough here.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
  // The check on currentWidget shows a switch only as long as page 0 is not the style page.
  f->选择夹1()->setCurrentIndex(0);
  f.search()->setText("zeb");
  // The key goes to the window, not to the search box, so the shortcut has to work without the box
  // having focus.
  QTest::keyClick(f.window.get(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(f->选择夹1()->currentWidget(), &f.page());
  EXPECT_TRUE(f.search()->hasFocus());
  EXPECT_EQ(f.search()->selectedText(), "zeb") << "typing replaces the search";
}

TEST(EntryFilter, HeaderClicksSortTheViewAndTheThirdRestoresTheFilesOrder) {
  Fixture f;
  f.openWith("c", fileOf(kRows));
  QHeaderView* header = f.list()->horizontalHeader();
  auto click = [&](int column) {
    // Mouse events of a header belong to its viewport. The click lands five pixels inside the
    // section, since a press nearer the edge can take hold of the resize handle instead.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 5, 5));
  };
  const std::vector<std::string> fileOrder = {"ButtonColor", "text_size", "accent", "标题颜色", "Zebra"};
  click(0);
  // Letter case is ignored: by character code the capital B of ButtonColor would come before the
  // small a of accent.
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"accent", "ButtonColor", "text_size", "Zebra", "标题颜色"}));
  EXPECT_TRUE(header->isSortIndicatorShown());
  click(0);
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"标题颜色", "Zebra", "text_size", "ButtonColor", "accent"}));
  f.search()->setText("t");  // the search keeps the order chosen
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"text_size", "ButtonColor", "accent"}));
  f.search()->clear();
  click(0);
  EXPECT_EQ(f.shownNames(), fileOrder);
  EXPECT_FALSE(header->isSortIndicatorShown());

  // A double-click on a shown row edits its file row.
  f->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
  f->选择夹1()->setCurrentWidget(&f.page());
  // The previous cycle ended in file order, so this click starts a new one, ascending, and puts
  // ButtonColor (file row 0) at shown row 1.
  click(0);  // accent, ButtonColor, ...
  QCoreApplication::processEvents();
  const QRect second = f.list()->visualRect(f.list()->model()->index(1, 0));
  // An item view accepts a double-click only on the index it last saw pressed, so a plain click on
  // the same cell goes first.
  QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, second.center());
  QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_NE(f.dialog(), nullptr);
  EXPECT_EQ(f.dialog()->editedRow, 0);
  EXPECT_EQ(control<QLineEdit>(f.dialog(), "编辑框条目名称")->text(), "ButtonColor");
  control<QPushButton>(f.dialog(), "按钮取消")->click();
  // Two more clicks finish the cycle, descending and then unsorted, so the click on column 2
  // starts from file order.
  click(0);
  click(0);

  // Sorted by value, the command acts on the row selected, and the file keeps its order.
  click(2);
  // Values compare as text, not as numbers: 12sp comes before 4, the hash sign before digits, and
  // the at sign after them.
  EXPECT_EQ(f.shownNames(), (std::vector<std::string>{"标题颜色", "ButtonColor", "text_size", "Zebra", "accent"}));
  f.list()->selectRow(1);
  const int fileRow = selectedEntryRow(f.list());
  EXPECT_EQ(fileRow, 0);
  EXPECT_EQ(entryRow(f.list(), fileRow).name, "ButtonColor");
  f.fake.answers = {true};
  control<QPushButton>(&f.page(), "按钮删除条目")->click();
  EXPECT_EQ(entryRowCount(f.list()), 4);
  // The expected file is the original rows less the deleted one, so any trace of the sorted order
  // in the save would show.
  Rows left = kRows;
  left.erase(left.begin() + fileRow);
  EXPECT_EQ(f.saved("c"), fileOf(left));
}

TEST(EntryMarks, InvalidValuesAreMarkedWithTheirReasonAndCountedWhenAComponentLoads) {
  Fixture f;
  // Written before the project is opened, so that the selector can offer it later. Its only value
  // is valid, which is why choosing it must leave the status empty.
  test::writeBytes(f.project / "good" / "theme_values.xml", fileOf({{"a", "color", "#fff", ""}}));
  // Row 1 has seven hex digits, row 2 a word, row 3 an unknown unit and row 4 a word other than
  // true or false. Rows 0 and 5 are valid, which gives the count of 4.
  f.openWith("c", fileOf({{"ok", "color", "#ff123456", ""},
                          {"short", "color", "#ff12345", ""},
                          {"word", "color", "blue-ish", ""},
                          {"size", "dimen", "12xp", ""},
                          {"flag", "bool", "yes", ""},
                          {"free", "string", "anything", ""}}));
  EXPECT_EQ(f.status(), QString::fromUtf8("4 个条目的值与类型不符"));
  auto reason = [&](int row) {
    return f.list()->model()->index(row, EntryListModel::ValueColumn).data(EntryListModel::InvalidReasonRole).toString();
  };
  EXPECT_TRUE(reason(0).isEmpty());
  for (int row : {1, 2, 3, 4}) {
    SCOPED_TRACE(row);
    EXPECT_FALSE(reason(row).isEmpty());
    // Only the beginning is compared, so the tooltip may go on after the reason.
    EXPECT_TRUE(entryCellToolTip(f.list(), row, EntryListModel::ValueColumn).startsWith(reason(row)));
  }
  EXPECT_TRUE(reason(5).isEmpty());
  EXPECT_TRUE(f.list()->model()->index(1, 0).data(EntryListModel::InvalidReasonRole).isNull()) << "the value cell only";

  f.choose("good");
  EXPECT_TRUE(f.status().isEmpty()) << "the count belongs to the component it was made for";
  f.choose("c");
  EXPECT_FALSE(f.status().isEmpty());
  control<QPushButton>(&f.page(), "按钮刷新项目")->click();
  EXPECT_TRUE(f.status().isEmpty()) << "nor to an emptied list";
}

TEST(EntryMarks, TooltipsShowTheWholeTextOfACutCell) {
  Fixture f;
  const std::string longName = "com_android_settings_a_very_long_entry_name_that_the_column_cuts";
  // Each row has one cell too long for its column and one that fits, in opposite columns, so both
  // columns are checked with and without a tooltip.
  f.openWith("c", fileOf({{longName, "string", "short", ""}, {"n", "string", std::string(80, 'v'), ""}}));
  f->show();
  // Whether a text is cut depends on real column widths, so the page has to be laid out on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.window.get()));
  f->选择夹1()->setCurrentWidget(&f.page());
  QCoreApplication::processEvents();
  EXPECT_EQ(entryCellToolTip(f.list(), 0, 0), q(longName));
  EXPECT_TRUE(entryCellToolTip(f.list(), 0, 2).isEmpty()) << "a whole text needs no tooltip";
  EXPECT_EQ(entryCellToolTip(f.list(), 1, 2), QString(80, 'v'));
  EXPECT_TRUE(entryCellToolTip(f.list(), 1, 0).isEmpty());
}

// The picture is one flat colour, so scaling it down leaves the middle pixel unchanged and the
// tests can compare it exactly.
void writePng(const fs::path& path, QColor colour) {
  fs::create_directories(path.parent_path());
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
}

TEST(EntryThumbnails, ADrawableNamingAPictureOfTheComponentShowsItOnceALoad) {
  // Declared before the fixture, so it is constructed first, outlives the window and covers
  // decoding during the whole life of the fixture.
  test::DecodeThreads decodes;
  Fixture f;
  const fs::path component = f.project / "com.android.settings";
  writePng(component / "res" / "drawable-mdpi" / "icon.png", Qt::blue);
  writePng(component / "res" / "drawable-xxhdpi" / "icon.png", QColor(255, 0, 0, 128));
  writePng(component / "res" / "drawable-hdpi" / "other.png", Qt::green);
  test::writeBytes(component / "res" / "drawable-hdpi" / "broken.png", "\x89PNG not really");
  // Row d names a picture that exists, and row e shows that the same picture loads, so d's missing
  // thumbnail can only come from its kind, string.
  f.openWith("com.android.settings", fileOf({{"a", "drawable", "@drawable/icon", ""},
                                             {"b", "drawable", "@drawable/missing", ""},
                                             {"c", "drawable", "@drawable/broken", ""},
                                             {"d", "string", "@drawable/other", ""},
                                             {"e", "drawable", "@drawable/other", ""}}));
  auto thumbnail = [&](int row) { return test::settledThumbnail(f.list(), row); };
  const QVariant icon = thumbnail(0);
  // Checked before the conversion, because value would turn any other type into a null pixmap and
  // hide the real cause.
  ASSERT_EQ(icon.typeId(), QMetaType::QPixmap);
  const QImage shown = icon.value<QPixmap>().toImage();
  EXPECT_EQ(shown.size(), QSize(16, 16));
  EXPECT_EQ(shown.pixelColor(8, 8), QColor(255, 0, 0, 128)) << "the densest folder, its transparency kept";
  EXPECT_FALSE(thumbnail(1).isValid());
  EXPECT_FALSE(thumbnail(2).isValid()) << "a file that does not decode";
  EXPECT_FALSE(thumbnail(3).isValid()) << "only drawables";
  EXPECT_EQ(thumbnail(4).value<QPixmap>().toImage().pixelColor(8, 8), QColor(Qt::green));

  // Read once a load: a change on disk shows after the next load.
  writePng(component / "res" / "drawable-xxhdpi" / "icon.png", Qt::yellow);
  EXPECT_EQ(thumbnail(0).value<QPixmap>().toImage().pixelColor(8, 8), QColor(255, 0, 0, 128));
  control<QPushButton>(&f.page(), "按钮刷新条目")->click();
  EXPECT_EQ(thumbnail(0).value<QPixmap>().toImage().pixelColor(8, 8), QColor(Qt::yellow));
  EXPECT_EQ(decodes.onGuiThread(), 0);
  // Guards the zero above: without at least one counted decode, it would also hold if nothing had
  // been counted.
  EXPECT_GT(decodes.onWorkers(), 0);
}

}  // namespace
}  // namespace quillora
