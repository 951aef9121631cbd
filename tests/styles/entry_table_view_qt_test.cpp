// The entry list's own table against the toolkit's table set up the same way:
// the same rows must land in the same places, paint the same pixels, answer
// the same keys and follow undo and redo to the same row, searched, sorted or
// neither.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QUndoStack>

#include "styles/entry_filter_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_table_view_qt.h"
#include "styles/entry_undo_qt.h"

namespace quillora {
namespace {

// Builds two tables with the same setup, size and rows, puts each through the same action and
// compares what they then show. Pair owns the tables and both() runs an action on one after the
// other, then lets pending events run. expectSameView reads scroll bars, selection, hit tests,
// rectangles and finally the painted pixels. The tests differ in what they drive: scrolling and
// resizing, keys, focus, or undo and redo with one stack per table.
std::vector<StyleEntry> entries(int count) {
  std::vector<StyleEntry> rows;
  // Multiplying by 7919 shuffles the names without repeating one for the counts used here: of 500
  // rows, row 1 is entry_419. Sorting by name therefore has to move rows.
  for (int i = 0; i < count; ++i)
    rows.push_back({"entry_" + std::to_string((i * 7919) % count), i % 3 ? "color" : "dimen",
                    i % 3 ? "#ff" + std::to_string(100000 + i) : std::to_string(i % 40) + "dp", i % 5 ? "" : "android"});
  return rows;
}

// The toolkit's table beside ours in one window, fed and driven alike; a
// line edit holds the window's focus, so that neither table has it.
struct Pair {
  // The window is declared first because the other members take it as their parent. They are also
  // destroyed before it, so it is left with no member to delete as a child.
  QWidget window;
  QLineEdit focus{&window};
  QTableView toolkit{&window};
  EntryTableView ours{&window};
  explicit Pair(int rows) {
    // The tables span 0 to 431 and 450 to 881 across and end above 272, so both fit in the window
    // without overlapping.
    window.resize(900, 300);
    toolkit.move(0, 40);
    ours.move(450, 40);
    for (QTableView* list : lists()) {
      setupEntryList(list);
      list->resize(432, 232);
      replaceEntryRows(list, entries(rows));
    }
    window.show();
    focus.setFocus();
    settle();
  }
  std::vector<QTableView*> lists() { return {&toolkit, &ours}; }
  // Twice: a scroll bar shown by the first round resizes the viewport in the second.
  void settle() {
    for (int round = 0; round < 2; ++round) QCoreApplication::processEvents();
  }
  template <typename Do>
  void both(Do&& act) {
    // The toolkit's table goes first. An action that needs per-table state must tell them apart by
    // the pointer it gets.
    for (QTableView* list : lists()) act(list);
    settle();
  }
};

// Everything the user sees of where the rows stand.
void expectSameView(Pair& p, const std::string& when) {
  SCOPED_TRACE(when);
  const QScrollBar* a = p.toolkit.verticalScrollBar();
  const QScrollBar* b = p.ours.verticalScrollBar();
  EXPECT_EQ(b->maximum(), a->maximum());
  EXPECT_EQ(b->pageStep(), a->pageStep());
  EXPECT_EQ(b->value(), a->value());
  EXPECT_EQ(selectedEntryRow(&p.ours), selectedEntryRow(&p.toolkit));
  EXPECT_EQ(p.ours.currentIndex().row(), p.toolkit.currentIndex().row());
  EXPECT_EQ(p.ours.currentIndex().column(), p.toolkit.currentIndex().column());
  // The heights include the first and the last line of the viewport, where a row may be cut off.
  for (int y : {0, 1, 17, 100, p.ours.viewport()->height() - 1})
    for (int x : {2, 200, 400}) {
      const QModelIndex mine = p.ours.indexAt({x, y}), theirs = p.toolkit.indexAt({x, y});
      EXPECT_EQ(mine.row(), theirs.row()) << x << "," << y;
      EXPECT_EQ(mine.column(), theirs.column()) << x << "," << y;
      // Where the toolkit finds no cell, as in an empty list, the row and column comparison above
      // is the whole check.
      if (theirs.isValid()) {
        EXPECT_EQ(p.ours.visualRect(mine), p.toolkit.visualRect(theirs));
        EXPECT_EQ(p.ours.rowAt(y), p.toolkit.rowAt(y));
      }
    }
  EXPECT_EQ(p.ours.verticalScrollBar()->isVisible(), p.toolkit.verticalScrollBar()->isVisible());
  EXPECT_TRUE(p.ours.viewport()->grab().toImage() == p.toolkit.viewport()->grab().toImage()) << "painted differently";
}

TEST(EntryTableView, RowsStandAndPaintAsInTheToolkitsTableWhereverItIsScrolled) {
  struct Case {
    const char* name;
    int rows;
    std::function<void(QTableView*)> act;
  } cases[] = {
      {"top", 500, [](QTableView*) {}},
      {"few rows", 3, [](QTableView*) {}},
      {"no rows", 0, [](QTableView*) {}},
      {"middle", 500, [](QTableView* l) { l->verticalScrollBar()->setValue(123); }},
      {"bottom", 500, [](QTableView* l) { l->scrollToBottom(); }},
      {"selected", 500, [](QTableView* l) { selectEntryRow(l, 250); }},
      {"scrolled to a row at the bottom",
       500, [](QTableView* l) { l->scrollTo(l->model()->index(300, 0), QAbstractItemView::PositionAtBottom); }},
      {"scrolled to a row at the centre",
       500, [](QTableView* l) { l->scrollTo(l->model()->index(300, 2), QAbstractItemView::PositionAtCenter); }},
      {"grown", 500, [](QTableView* l) { l->resize(432, 250); }},
      {"shrunk at the bottom", 500, [](QTableView* l) {
         // Scrolling comes before the resize: the smaller viewport then raises the maximum while
         // the bar stands at the old one.
         l->scrollToBottom();
         l->resize(432, 150);
       }},
      {"rows removed at the bottom", 500, [](QTableView* l) {
         l->scrollToBottom();
         // The count is read anew each time, since every removal moves the last row up by one.
         for (int i = 0; i < 20; ++i) removeEntryRow(l, entryRowCount(l) - 1);
       }},
      {"grown from a few rows", 3, [](QTableView* l) { replaceEntryRows(l, entries(500)); }},
      {"grown a row at a time", 8, [](QTableView* l) {
         // Starting from 8 rows, this ends at 18, each new one pushing the others down.
         for (int i = 0; i < 10; ++i) insertEntryRow(l, 0, entries(1)[0]);
       }},
      {"shrunk to a few rows", 500, [](QTableView* l) {
         l->scrollToBottom();
         replaceEntryRows(l, entries(3));
       }},
      {"searched", 500, [](QTableView* l) {
         // Of entry_0 to entry_499, 111 names contain this text: 1, 10 to 19 and 100 to 199.
         setEntrySearchText(l, "entry_1");
         selectEntryRow(l, 10);
       }},
      {"sorted", 500, [](QTableView* l) {
         // Emitting the signal stands in for a mouse click on the name column's header.
         emit l->horizontalHeader()->sectionClicked(0);
         l->verticalScrollBar()->setValue(40);
       }},
  };
  for (const Case& c : cases) {
    // A fresh pair for each case, so that no scroll position, search or sorting carries over.
    Pair p(c.rows);
    p.both(c.act);
    expectSameView(p, c.name);
  }
}

TEST(EntryTableView, KeysMoveTheCurrentRowAsInTheToolkitsTable) {
  Pair p(300);
  p.both([](QTableView* l) { selectEntryRow(l, 5); });
  struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{Qt::Key_Down, {}},          {Qt::Key_PageDown, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_Right, {}},
              {Qt::Key_Right, {}},         {Qt::Key_Up, {}},       {Qt::Key_PageUp, {}},   {Qt::Key_End, Qt::ControlModifier},
              {Qt::Key_Up, {}},            {Qt::Key_End, {}},      {Qt::Key_Left, {}},     {Qt::Key_Home, {}},
              {Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Up, {}}, {Qt::Key_PageDown, {}}};
  // The presses build on each other: each one starts from the cell and scroll position the last
  // one left, so the order of the list matters.
  for (const Key& k : keys) {
    // keyClick sends the key straight to the table, which works although the line edit has the
    // focus.
    p.both([&k](QTableView* l) { QTest::keyClick(l, k.key, k.modifiers); });
    expectSameView(p, QTest::toString(QKeySequence(k.key | k.modifiers).toString()));
  }
}

TEST(EntryTableView, TheFocusedCurrentCellPaintsAsInTheToolkitsTable) {
  Pair p(300);
  p.both([](QTableView* l) { selectEntryRow(l, 7); });
  std::vector<QImage> painted;
  // A window has one focus widget at a time, so the tables are focused and grabbed in turn:
  // painted[0] is the toolkit's, painted[1] ours.
  for (QTableView* list : p.lists()) {
    list->setFocus();
    p.settle();
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Right);
    painted.push_back(list->viewport()->grab().toImage());
  }
  EXPECT_TRUE(painted[0] == painted[1]);
}

// Undo puts the row back selected and in sight, redo takes it out again with
// nothing selected, whether the list is searched, sorted or neither.
TEST(EntryTableView, UndoAndRedoSelectAndShowTheRowAsTheToolkitsTableDoes) {
  // The searched case looks for text that all names contain, so the search is on but hides no row.
  struct Case {
    const char* name;
    std::function<void(QTableView*)> shown;
  } cases[] = {{"plain", [](QTableView*) {}},
               {"searched", [](QTableView* l) { setEntrySearchText(l, "entry_"); }},
               {"sorted", [](QTableView* l) { emit l->horizontalHeader()->sectionClicked(0); }},
               {"sorted down", [](QTableView* l) {
                  // Two clicks on the same header: the second asks for the other direction.
                  emit l->horizontalHeader()->sectionClicked(2);
                  emit l->horizontalHeader()->sectionClicked(2);
                }}};
  for (const Case& c : cases) {
    Pair p(2000);
    p.both(c.shown);
    // Each table records on its own stack, so undoing in one leaves the other alone.
    QUndoStack toolkitSteps, ourSteps;
    auto stackOf = [&](QTableView* l) { return l == &p.ours ? &ourSteps : &toolkitSteps; };
    // Each row number counts in the list the earlier deletions left. After 1500, 3 and 999 go,
    // 1997 of 2000 rows remain, so 1996 is the last row; 0 is the first.
    for (int row : {1500, 3, 999, 1996, 0})
      p.both([&](QTableView* l) { pushEntryChange(stackOf(l), l, EntryChange{row, entryRow(l, row), std::nullopt}); });
    expectSameView(p, std::string(c.name) + ": deleted");
    // Undo runs backwards through those deletions: row 0 returns first and row 1500 last.
    for (int step = 0; step < 5; ++step) {
      p.both([&](QTableView* l) { stackOf(l)->undo(); });
      expectSameView(p, std::string(c.name) + ": undone " + std::to_string(step));
      const int selected = selectedEntryRow(&p.ours);
      ASSERT_NE(selected, -1);
      EXPECT_TRUE(p.ours.viewport()->rect().contains(p.ours.visualRect(p.ours.currentIndex()))) << c.name;
    }
    for (int step = 0; step < 5; ++step) {
      p.both([&](QTableView* l) { stackOf(l)->redo(); });
      expectSameView(p, std::string(c.name) + ": redone " + std::to_string(step));
      EXPECT_EQ(selectedEntryRow(&p.ours), -1);
    }
    // All five deletions are in force again: 2000 - 5.
    EXPECT_EQ(entryRows(&p.ours).size(), 1995u);
  }
}

}  // namespace
}  // namespace quillora
