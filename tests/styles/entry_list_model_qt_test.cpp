/*
 * Checks the entry list's model alone and then behind a table view, up to 200,000 rows. The small
 * tests fill an EntryListModel and read it back by index, role and entry. The larger ones prepare
 * a view with setupEntryList before giving it rows, then reach the model through entryModel and
 * the selection through selectedEntryRow. Row numbers from these helpers mean the order in which
 * the entries were given, even when a proxy sorts what is shown. Thumbnails arrive later from
 * workers, so that test paints, waits and only then compares pixels.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

#include <filesystem>

#include "project/encoding.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_table_view_qt.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/settled_pictures.h"

namespace quillora {
namespace {

QVariant cell(const QAbstractItemModel& model, int row, int column, int role = Qt::DisplayRole) {
  return model.index(row, column).data(role);
}

// Kinds alternate and every third row is scoped android, so the pattern repeats after six rows:
// row 0 is a dimen with android, row 1 a color without scope, row 3 a color with android. Names
// carry the row number, so a name proves which row was reached.
std::vector<StyleEntry> manyEntries(int count) {
  std::vector<StyleEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    entries.push_back({"entry_" + std::to_string(i), i % 2 ? "color" : "dimen", i % 2 ? "#ff00ff00" : "4dp",
                       i % 3 ? "" : "android"});
  return entries;
}

TEST(EntryListModel, FourColumnsOfTextsWithTheirBytesAlignmentsAndASwatchForColours) {
  EntryListModel model;
  // Each row probes one swatch rule: alpha with six digits, an upper-case kind with three digits,
  // a colour under the wrong kind, a reference instead of a colour, and five digits, which form no
  // colour.
  model.replaceEntries({{"名称"_text, "color", "#80ff0000", "android"},
                        {"b", "COLOR", "#0F0", ""},
                        {"c", "string", "#ff0000", ""},
                        {"d", "color", "@color/white", ""},
                        {"e\x81", "color", "#12345", ""}});
  ASSERT_EQ(model.rowCount(), 5);
  ASSERT_EQ(model.columnCount(), 4);
  const char* titles[] = {"条目名称", "类型", "值", "作用范围"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
    EXPECT_EQ(cell(model, 0, c, Qt::TextAlignmentRole).toInt(),
              c == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter));
    EXPECT_EQ(model.index(0, c).flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
  }
  EXPECT_EQ(cell(model, 0, 0).toString(), QString::fromUtf8("名称"));
  EXPECT_EQ(cell(model, 0, 3).toString(), "android");
  // A stray byte shows as some character, but the row keeps the byte itself.
  EXPECT_EQ(cell(model, 4, 0, EntryListModel::TextBytesRole).toByteArray(), QByteArray("e\x81"));
  EXPECT_EQ(model.entry(4).name, "e\x81");

  // The text puts alpha first and QColor takes it last: #80ff0000 is alpha 80, red ff. In the next
  // row each digit of #0F0 is doubled, giving 00, ff, 00.
  EXPECT_EQ(cell(model, 0, 2, EntryListModel::SwatchRole).value<QColor>(), QColor(0xff, 0, 0, 0x80));
  EXPECT_EQ(cell(model, 1, 2, EntryListModel::SwatchRole).value<QColor>(), QColor(0, 0xff, 0));
  for (int row : {2, 3, 4}) EXPECT_FALSE(cell(model, row, 2, EntryListModel::SwatchRole).isValid()) << row;
  for (int c : {0, 1, 3}) EXPECT_FALSE(cell(model, 0, c, EntryListModel::SwatchRole).isValid()) << c;
}

TEST(EntryListModel, EditsChangeOnlyTheirFieldsAndTellTheViewWhichCells) {
  EntryListModel model;
  model.replaceEntries({{"a", "color", "#fff", ""}, {"b", "dimen", "1dp", ""}});
  // Attached after the rows are loaded, so the count of one belongs to the edit alone.
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  model.setKindValueScope(1, "color", "#000", "android");
  ASSERT_EQ(changed.size(), 1);
  // One signal spans the kind, value and scope cells and leaves out the name cell, which this call
  // does not change.
  EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, EntryListModel::KindColumn));
  EXPECT_EQ(changed[0][1].toModelIndex(), model.index(1, EntryListModel::ScopeColumn));
  EXPECT_EQ(model.entry(1).name, "b");
  // The row was a dimen before, so the swatch must follow the new kind and value and not be left
  // from the load.
  EXPECT_EQ(cell(model, 1, 2, EntryListModel::SwatchRole).value<QColor>(), QColor(0, 0, 0));
  model.setName(0, "A");
  EXPECT_EQ(model.entry(0).kind, "color");
  model.insertEntry(model.rowCount(), {"c", "bool", "true", ""});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_TRUE(model.removeRows(0, 1));
  // Two rows remain after the first removal, so row 2 is past the end: the call returns false and
  // changes nothing.
  EXPECT_FALSE(model.removeRows(2, 1));
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.entry(0).name, "b");
  EXPECT_EQ(model.entry(1).name, "c");
}

TEST(EntryListModel, FindingANameIgnoresLetterCaseAsTheToolkitFoldsIt) {
  EntryListModel model;
  std::vector<StyleEntry> entries;
  // The Kelvin literal is split because a hex escape takes in every hex digit that follows, and
  // the e of elvin would become part of it. Accent and accent differ only in case, so they test
  // which of two equal names wins.
  for (const char* name : {"Straße", "ÄRGER", "\xE2\x84\xAA" "elvin" /* KELVIN SIGN, folds to k */, "Accent", "accent"})
    entries.push_back({textFromUtf8(name), "string", "x", ""});
  model.replaceEntries(std::move(entries));
  struct Case {
    const char* wanted;
    int row;
  } cases[] = {{"ACCENT", 3}, {"accent", 3}, {"accen", -1}, {"straße", 0}, {"Ärger", 1}, {"ärger", 1},
               {"kelvin", 2}, {"", -1}};
  // The first match wins even over an exact one: accent gives row 3, not 4. A mere beginning such
  // as accen, or an empty name, finds nothing.
  for (const Case& c : cases) EXPECT_EQ(model.findByName(textFromUtf8(c.wanted)), c.row) << c.wanted;
}

TEST(EntryListModel, TwoHundredThousandRowsLoadIntoTheViewAndTheViewReachesTheLast) {
  EntryTableView view;
  setupEntryList(&view);
  view.resize(432, 232);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  replaceEntryRows(&view, manyEntries(200000));
  ASSERT_EQ(entryRowCount(&view), 200000);
  view.scrollToBottom();
  QCoreApplication::processEvents();
  // A point three pixels above the bottom edge falls in the last row once the view is scrolled to
  // its end; indexAt needs the view laid out, hence the exposed window.
  const QModelIndex last = view.indexAt(QPoint(5, view.viewport()->height() - 3));
  EXPECT_EQ(last.row(), 199999);
  EXPECT_EQ(last.data().toString(), "entry_199999");
  EXPECT_EQ(findEntryRowByName(&view, "ENTRY_199998"), 199998);

  // Typing in the list finds the first row whose name begins with it, as before.
  view.setFocus();
  view.keyboardSearch("entry_1999");
  // The names entry_19990 and entry_199900 begin the same way but come later, so row 1999 is the
  // first match.
  EXPECT_EQ(selectedEntryRow(&view), 1999);
}

// Scrolling a long list asks for the thumbnails of the rows it shows; workers
// read them, each value once, and the GUI thread never decodes one.
TEST(EntryListModel, ThumbnailsOfALongScrolledListComeFromWorkers) {
  test::DecodeThreads decodes;
  test::ScratchFolder component;
  const std::filesystem::path drawables = component.path() / "res" / "drawable-xxhdpi";
  std::filesystem::create_directories(drawables);
  const int pictures = 20;
  // Hues lie 18 degrees apart, from 0 to 342 for the twenty pictures, so each has its own colour
  // and a thumbnail on the wrong row is noticed.
  auto colourOf = [](int picture) { return QColor::fromHsv(picture * 18, 255, 255); };
  for (int i = 0; i < pictures; ++i) {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colourOf(i));
    ASSERT_TRUE(image.save(QString::fromStdString((drawables / ("icon" + std::to_string(i) + ".png")).string())));
  }
  // The first thousand rows and every tenth after name pictures that are not
  // there, each its own.
  auto named = [](int row) { return row < 1000 || row % 10 == 9 ? -1 : row % pictures; };
  std::vector<StyleEntry> entries;
  for (int row = 0; row < 100000; ++row)
    entries.push_back({"entry_" + std::to_string(row), "drawable",
                       named(row) < 0 ? "@drawable/gone" + std::to_string(row) : "@drawable/icon" + std::to_string(named(row)),
                       ""});

  EntryTableView view;
  setupEntryList(&view);
  view.resize(432, 232);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EntryListModel* model = entryModel(&view);
  // Set before the rows, since loading them already asks for thumbnails and these are looked up in
  // the given folders.
  model->setPictureFolders({test::fsPath(component.path())});
  replaceEntryRows(&view, std::move(entries));
  // Fitting the columns to the rows asks for one thumbnail at a time, and
  // the screen for what it shows.
  EXPECT_LE(model->thumbnailsPending(), 64);
  QSignalSpy arrived(model, &QAbstractItemModel::dataChanged);
  int rowsChecked = 0;
  // The targets jump back and forth over the list. Rows 0 and 500 lie among the missing pictures,
  // 50000 names icon0, 31337 names icon17, and 99999 ends in 9 and so names a missing one.
  for (int target : {0, 50000, 99999, 31337, 500}) {
    SCOPED_TRACE(target);
    view.scrollTo(view.model()->index(target, EntryListModel::ValueColumn));
    // repaint draws at once, so the visible rows have asked for their thumbnails before the wait
    // begins.
    view.viewport()->repaint();
    ASSERT_TRUE(test::settleThumbnails(model));
    // rowAt gives -1 where no row lies. A bottom of -1 would skip the loop without failing, which
    // the rowsChecked test after the loop catches.
    const int top = view.rowAt(0), bottom = view.rowAt(view.viewport()->height() - 1);
    ASSERT_GE(top, 0);
    for (int row = top; row <= bottom && row >= 0; ++row) {
      // Nothing is sorted or searched here, so the view's row numbers serve for the model as well.
      const QVariant shown = model->index(row, EntryListModel::ValueColumn).data(EntryListModel::ThumbnailRole);
      if (named(row) < 0) {
        EXPECT_FALSE(shown.isValid()) << row;
        continue;
      }
      ASSERT_EQ(shown.typeId(), QMetaType::QPixmap) << row;
      const QImage thumbnail = shown.value<QPixmap>().toImage();
      EXPECT_EQ(thumbnail.size(), QSize(EntryListModel::ThumbnailSide, EntryListModel::ThumbnailSide));
      EXPECT_EQ(thumbnail.pixel(8, 8), colourOf(named(row)).rgba()) << row;
      ++rowsChecked;
    }
  }
  EXPECT_GT(rowsChecked, 8);
  bool toldItsCell = false;
  // The third argument of dataChanged is the list of roles; an arriving thumbnail must name its
  // own role and no other.
  for (const QList<QVariant>& change : arrived)
    toldItsCell = toldItsCell || change[2].value<QList<int>>() == QList<int>{EntryListModel::ThumbnailRole};
  EXPECT_TRUE(toldItsCell) << "a thumbnail that arrives repaints its cell";
  EXPECT_EQ(decodes.onGuiThread(), 0);
  EXPECT_GT(decodes.onWorkers(), 0);
  // At most twenty decodes for all the rows scrolled past, so rows naming the same picture share
  // one read.
  EXPECT_LE(decodes.onWorkers(), pictures) << "each picture read once a load, only for the rows shown";
}

TEST(EntryListModel, BehindASortingProxyTheSelectionStillNamesTheFileRow) {
  EntryTableView view;
  setupEntryList(&view);
  replaceEntryRows(&view, {{"b", "color", "#fff", ""}, {"c", "dimen", "1dp", ""}, {"a", "bool", "true", ""}});
  EntryListModel* model = entryModel(&view);
  auto* proxy = new QSortFilterProxyModel(&view);
  proxy->setSourceModel(model);
  // The view gets a new selection model along with the proxy, so the row is selected only after
  // this.
  view.setModel(proxy);
  proxy->sort(0);
  ASSERT_EQ(cell(*proxy, 0, 0).toString(), "a");
  EXPECT_EQ(entryModel(&view), model);
  view.selectRow(0);
  // Sorted by name, a is proxy row 0 but was given third, so its file row is 2.
  EXPECT_EQ(selectedEntryRow(&view), 2);
  EXPECT_EQ(entryRow(&view, selectedEntryRow(&view)).name, "a");
  EXPECT_EQ(entryRows(&view)[0].name, "b") << "the model keeps file order";
}

}  // namespace
}  // namespace quillora
