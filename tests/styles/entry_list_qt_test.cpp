// The entry list shows its model directly while nothing is searched or sorted,
// and through the filter otherwise: switching between them keeps what the
// user sees selected and the rows the filter shows current.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QUndoStack>

#include "styles/entry_columns_qt.h"
#include "styles/entry_filter_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_table_view_qt.h"
#include "styles/entry_undo_qt.h"

namespace quillora {
namespace {

// The two digits after #ff00 are 10 + i, so the values stay six-digit colours only for counts up
// to 90.
std::vector<StyleEntry> rows(int count) {
  std::vector<StyleEntry> entries;
  for (int i = 0; i < count; ++i)
    entries.push_back({"entry_" + std::to_string(i), "color", "#ff00" + std::to_string(10 + i), ""});
  return entries;
}

// Reads the model the list has now, either the rows themselves or the filter, so the result is
// what the user would see.
std::vector<std::string> shownNames(const QTableView& list) {
  std::vector<std::string> names;
  for (int r = 0; r < list.model()->rowCount(); ++r)
    names.push_back(list.model()->index(r, 0).data().toString().toStdString());
  return names;
}

TEST(EntryList, SearchAndSortKeepTheSelectionAndCurrentCellAcrossTheirStartAndEnd) {
  EntryTableView list;
  setupEntryList(&list);
  replaceEntryRows(&list, rows(12));
  EXPECT_EQ(list.model(), entryModel(&list)) << "nothing searched or sorted: the rows themselves";
  selectEntryRow(&list, 3);
  // NoUpdate moves the current cell to column 2 without touching the selection, so the two can be
  // checked separately after each switch of model.
  list.selectionModel()->setCurrentIndex(list.model()->index(3, 2), QItemSelectionModel::NoUpdate);

  setEntrySearchText(&list, "entry_3");
  EXPECT_EQ(list.model(), entryFilter(&list));
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"entry_3"}));
  // The row is now shown row 0, but the helper still answers with its file row.
  EXPECT_EQ(selectedEntryRow(&list), 3);
  setEntrySearchText(&list, "");
  EXPECT_EQ(list.model(), entryModel(&list));
  EXPECT_EQ(selectedEntryRow(&list), 3);
  EXPECT_EQ(list.currentIndex().row(), 3);
  EXPECT_EQ(list.currentIndex().column(), 2);

  // Ascending, descending, then the file's order again.
  QHeaderView* header = list.horizontalHeader();
  // Emitting the signal directly stands for a click, so the list need not be on screen.
  emit header->sectionClicked(0);
  EXPECT_EQ(shownNames(list).front(), "entry_0");
  // Names sort as text: entry_0, entry_1, entry_10, entry_11, entry_2. That is also why entry_9
  // leads when descending.
  EXPECT_EQ(shownNames(list)[2], "entry_10");
  EXPECT_EQ(selectedEntryRow(&list), 3);
  emit header->sectionClicked(0);
  EXPECT_EQ(shownNames(list).front(), "entry_9");
  EXPECT_TRUE(header->isSortIndicatorShown());
  emit header->sectionClicked(0);
  EXPECT_EQ(list.model(), entryModel(&list));
  std::vector<std::string> fileOrder;
  for (const StyleEntry& e : rows(12)) fileOrder.push_back(e.name);
  EXPECT_EQ(shownNames(list), fileOrder);
  EXPECT_FALSE(header->isSortIndicatorShown());
  EXPECT_EQ(selectedEntryRow(&list), 3);
  EXPECT_EQ(userEntryColumnWidths(&list), std::vector<int>(4, 0)) << "a switch is no drag of the user's";
}

TEST(EntryList, RowsChangedWhileTheFilterRestsShowWhenASearchStarts) {
  EntryTableView list;
  setupEntryList(&list);
  replaceEntryRows(&list, rows(6));
  // Declared after the list and so destroyed before it; its commands were given the list's
  // address.
  QUndoStack stack;
  // A change holds a row, the entry before and the entry after. With nothing after, it removes
  // entry_1; with nothing before, the next one inserts entry_new at row 0. Pushing applies each
  // change at once, while the list shows its own model.
  pushEntryChange(&stack, &list, EntryChange{1, entryRow(&list, 1), std::nullopt});
  pushEntryChange(&stack, &list, EntryChange{0, std::nullopt, StyleEntry{"entry_new", "color", "#fff", ""}});
  setEntrySearchText(&list, "entry_");
  EXPECT_EQ(shownNames(list),
            (std::vector<std::string>{"entry_new", "entry_0", "entry_2", "entry_3", "entry_4", "entry_5"}));
  // Undone while searching, and again after the search ends.
  stack.undo();
  // The latest change is undone first, so entry_new goes while entry_1 is still missing.
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"entry_0", "entry_2", "entry_3", "entry_4", "entry_5"}));
  setEntrySearchText(&list, "");
  stack.undo();
  EXPECT_EQ(shownNames(list).size(), 6u);
  EXPECT_EQ(selectedEntryRow(&list), 1) << "the row put back is selected";
  setEntrySearchText(&list, "entry_1");
  // With six rows no name such as entry_10 exists, so the restored row is the only match.
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"entry_1"}));
  EXPECT_EQ(selectedEntryRow(&list), 1);
}

}  // namespace
}  // namespace quillora
