// The list as searched and sorted stays what a plain recomputation over the
// rows shows, through deletes, additions and edits undone and redone: which
// rows show, in which order, and the row each step selects.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <QUndoStack>
#include <algorithm>
#include <random>
#include <set>

#include "styles/entry_filter_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_table_view_qt.h"
#include "styles/entry_undo_qt.h"

namespace quillora {
namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

struct Case {
  std::string search;
  int sortColumn;  // -1: the file's order
  bool descending;
};

// What the list should show: rows whose name or value holds the search, and
// those touched since it began; sorted without letter case, then by the bytes,
// then in file order, a descending sort being the ascending one reversed.
std::vector<std::string> recomputed(const std::vector<StyleEntry>& rows, const Case& c,
                                    const std::set<std::string>& touched) {
  std::vector<const StyleEntry*> shown;
  for (const StyleEntry& e : rows)
    if (c.search.empty() || lower(e.name).find(lower(c.search)) != std::string::npos ||
        lower(e.value).find(lower(c.search)) != std::string::npos || touched.count(e.name))
      shown.push_back(&e);
  if (c.sortColumn != -1) {
    std::stable_sort(shown.begin(), shown.end(), [&](const StyleEntry* a, const StyleEntry* b) {
      const std::string& x = EntryListModel::columnText(*a, c.sortColumn);
      const std::string& y = EntryListModel::columnText(*b, c.sortColumn);
      return lower(x) != lower(y) ? lower(x) < lower(y) : x < y;
    });
    if (c.descending) std::reverse(shown.begin(), shown.end());
  }
  std::vector<std::string> names;
  for (const StyleEntry* e : shown) names.push_back(e->name);
  return names;
}

std::vector<std::string> shownNames(const QTableView& list) {
  std::vector<std::string> names;
  for (int r = 0; r < list.model()->rowCount(); ++r)
    names.push_back(list.model()->index(r, 0).data().toString().toStdString());
  return names;
}

// Few values, kinds and scopes, in both cases, so that sorting meets equal texts.
StyleEntry entryNamed(const std::string& name, std::mt19937& random) {
  static const char* const values[] = {"#FF00aa", "#ff00AA", "12dp", "12DP", "true", "@drawable/icon", "entry"};
  static const char* const kinds[] = {"color", "dimen", "Color", "bool"};
  return {name, kinds[random() % 4], values[random() % 7], random() % 3 ? "" : "android"};
}

TEST(EntryFilterModel, SearchedAndSortedListsFollowUndoAndRedoAsARecomputationDoes) {
  const Case cases[] = {
      {"", 0, false},          {"", 2, true},           {"", 1, false},      {"", 3, true},
      {"entry_1", -1, false},  {"DP", -1, false},       {"e", 0, true},      {"#ff00aa", 1, false},
      {"nothing", 2, false},   {"Entry_2", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("search \"" + c.search + "\", column " + std::to_string(c.sortColumn) +
                 (c.descending ? " descending" : ""));
    std::mt19937 random(11);
    EntryTableView list;
    setupEntryList(&list);
    std::vector<StyleEntry> rows;
    for (int i = 0; i < 60; ++i) rows.push_back(entryNamed((i % 2 ? "Entry_" : "entry_") + std::to_string(i), random));
    replaceEntryRows(&list, rows);
    for (int click = 0; c.sortColumn != -1 && click < (c.descending ? 2 : 1); ++click)
      emit list.horizontalHeader()->sectionClicked(c.sortColumn);
    setEntrySearchText(&list, c.search);
    ASSERT_EQ(list.model(), c.search.empty() && c.sortColumn == -1 ? static_cast<QAbstractItemModel*>(entryModel(&list))
                                                                   : entryFilter(&list));
    std::set<std::string> touched;
    ASSERT_EQ(shownNames(list), recomputed(entryRows(&list), c, touched));

    QUndoStack stack;
    std::vector<EntryChange> done;  // as pushed, to know what undo and redo touch
    int added = 0;
    auto touch = [&](const EntryChange& change) {
      if (c.search.empty()) return;
      for (const auto& side : {change.before, change.after})
        if (side) touched.insert(side->name);
    };
    auto expectSelected = [&](const EntryChange& change, bool undone) {
      const bool rowThere = undone ? change.before.has_value() : change.after.has_value();
      EXPECT_EQ(selectedEntryRow(&list), rowThere ? change.row : -1);
    };
    for (int step = 0; step < 120; ++step) {
      const int count = entryRowCount(&list);
      const unsigned what = random() % 6;
      if (what < 3 || stack.index() == 0) {
        // A new step: delete, add or edit a random row; whatever was undone is gone.
        const int row = static_cast<int>(random() % static_cast<unsigned>(count));
        EntryChange change;
        if (what == 0 && count > 5) change = {row, entryRow(&list, row), std::nullopt};
        else if (what == 1) change = {row, std::nullopt, entryNamed("added_" + std::to_string(added++), random)};
        else {
          StyleEntry edited = entryNamed(entryRow(&list, row).name, random);
          change = {row, entryRow(&list, row), edited};
        }
        done.resize(static_cast<std::size_t>(stack.index()));
        done.push_back(change);
        touch(change);
        pushEntryChange(&stack, &list, change);
      } else if (what < 5) {
        stack.undo();
        const EntryChange& change = done[static_cast<std::size_t>(stack.index())];
        touch(change);
        expectSelected(change, true);
      } else if (stack.canRedo()) {
        const EntryChange& change = done[static_cast<std::size_t>(stack.index())];
        stack.redo();
        touch(change);
        expectSelected(change, false);
      }
      ASSERT_EQ(shownNames(list), recomputed(entryRows(&list), c, touched)) << "after step " << step;
    }
    while (stack.canUndo()) {
      stack.undo();
      touch(done[static_cast<std::size_t>(stack.index())]);
    }
    EXPECT_EQ(entryRows(&list).size(), rows.size());
    EXPECT_EQ(shownNames(list), recomputed(entryRows(&list), c, touched));
  }
}

TEST(EntryFilterModel, AnEditedRowMovesToItsSortedPlaceStaysSelectedAndStaysInSight) {
  EntryTableView list;
  setupEntryList(&list);
  replaceEntryRows(&list, {{"b", "color", "2", ""}, {"a", "color", "1", ""}, {"c", "color", "3", ""}});
  emit list.horizontalHeader()->sectionClicked(EntryListModel::ValueColumn);
  emit list.horizontalHeader()->sectionClicked(EntryListModel::ValueColumn);  // descending: c, b, a
  selectEntryRow(&list, 1);
  ASSERT_EQ(shownNames(list), (std::vector<std::string>{"c", "b", "a"}));
  setEntryKindValueScope(&list, 1, "color", "9", "");
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(selectedEntryRow(&list), 1);
  EXPECT_EQ(list.currentIndex().row(), 0) << "the current cell went with its row";
  setEntryName(&list, 1, "z");  // another column: it stays where it is
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"z", "c", "b"}));

  // A thumbnail that arrives for a row the search hides leaves it hidden.
  setEntrySearchText(&list, "c");
  ASSERT_EQ(shownNames(list), (std::vector<std::string>{"c"}));
  EntryListModel* model = entryModel(&list);
  emit model->dataChanged(model->index(0, 2), model->index(0, 2), {EntryListModel::ThumbnailRole});
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"c"}));
  setEntryName(&list, 0, "b2");  // an edit does show it
  EXPECT_EQ(shownNames(list), (std::vector<std::string>{"c", "b2"}));
}

}  // namespace
}  // namespace quillora
