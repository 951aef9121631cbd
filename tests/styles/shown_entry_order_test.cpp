// The two orders against a plain recomputation: a vector of rows, the shown
// ones picked out and stably sorted, after every one of thousands of random
// steps on a list long enough for the trees to be many levels deep, with
// equal entries common.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "styles/shown_entry_order.h"

namespace quillora {
namespace {

// rows and shown run in parallel: index r in both stands for list row r, so an insert or erase has
// to be made in both. The entries sit behind unique_ptr so that their addresses hold while the
// vector shifts or grows, since the order under test is given raw pointers to them.
struct Plain {
  std::vector<std::unique_ptr<StyleEntry>> rows;
  std::vector<bool> shown;
};

// Compares as text, so "10" comes before "9". expectedShown sorts by less-than on the same field,
// and the two have to agree.
int byValue(const StyleEntry& a, const StyleEntry& b) { return a.value.compare(b.value); }

// The list rows of the shown ones, in the order they show.
std::vector<int> expectedShown(const Plain& plain, bool sorted) {
  // Rows are gathered in ascending order and the sort is stable, so equal values stay in list
  // order: shown values "7", "3", "7" give rows 1, 0, 2.
  std::vector<int> rows;
  for (std::size_t r = 0; r < plain.rows.size(); ++r)
    if (plain.shown[r]) rows.push_back(static_cast<int>(r));
  if (sorted)
    std::stable_sort(rows.begin(), rows.end(),
                     [&](int a, int b) { return plain.rows[std::size_t(a)]->value < plain.rows[std::size_t(b)]->value; });
  return rows;
}

// Checks the mapping both ways, place to row and row to place, then that hidden rows and numbers
// just out of range give -1. An ASSERT that fails here leaves this helper, not the calling test.
void expectSame(const ShownEntryOrder& order, const Plain& plain, bool sorted) {
  const std::vector<int> expected = expectedShown(plain, sorted);
  ASSERT_EQ(order.rowCount(), static_cast<int>(plain.rows.size()));
  ASSERT_EQ(order.shownCount(), static_cast<int>(expected.size()));
  for (std::size_t place = 0; place < expected.size(); ++place) {
    ASSERT_EQ(order.row(static_cast<int>(place)), expected[place]) << "at " << place;
    ASSERT_EQ(order.shownPlace(expected[place]), static_cast<int>(place));
  }
  for (std::size_t r = 0; r < plain.rows.size(); ++r) {
    if (!plain.shown[r]) {
      ASSERT_EQ(order.shownPlace(static_cast<int>(r)), -1);
    }
  }
  EXPECT_EQ(order.row(-1), -1);
  EXPECT_EQ(order.row(order.shownCount()), -1);
  EXPECT_EQ(order.shownPlace(order.rowCount()), -1);
}

std::unique_ptr<StyleEntry> entryWith(std::mt19937& random) {
  // Forty possible values over about a thousand rows put some 25 rows on one value, so ties are
  // decided by list position again and again.
  return std::make_unique<StyleEntry>(StyleEntry{"n", "color", std::to_string(random() % 40), ""});
}

TEST(ShownEntryOrder, EveryStepKeepsBothOrdersAsARecomputationHasThem) {
  for (const bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted" : "in the list's order");
    std::mt19937 random(sorted ? 5 : 3);
    Plain plain;
    for (int i = 0; i < 1000; ++i) {
      plain.rows.push_back(entryWith(random));
      plain.shown.push_back(random() % 3 != 0);
    }
    std::vector<const StyleEntry*> entries;
    for (const auto& row : plain.rows) entries.push_back(row.get());
    ShownEntryOrder order;
    // An empty Compare stands for the list's own order.
    order.reset(entries, plain.shown, sorted ? ShownEntryOrder::Compare(byValue) : ShownEntryOrder::Compare());
    expectSame(order, plain, sorted);

    for (int step = 0; step < 3000; ++step) {
      const int count = static_cast<int>(plain.rows.size());
      const int row = count == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(count));
      switch (random() % 4) {
        case 0: {  // a row comes, and shows where a search keeps it in sight
          // One more than count, so the new row may also go after the last one, and the modulo is
          // not zero for an empty list.
          const int at = static_cast<int>(random() % static_cast<unsigned>(count + 1));
          plain.rows.insert(plain.rows.begin() + at, entryWith(random));
          plain.shown.insert(plain.shown.begin() + at, false);
          order.insert(at, plain.rows[std::size_t(at)].get());
          ASSERT_EQ(order.shownPlace(at), -1);
          // Marked in the plain rows first, so the recomputed order holds the row while the order
          // under test still hides it. placeFor must foretell the place that show then gives.
          plain.shown[std::size_t(at)] = true;
          const std::vector<int> after = expectedShown(plain, sorted);
          ASSERT_EQ(order.placeFor(at), std::find(after.begin(), after.end(), at) - after.begin());
          order.show(at);
          break;
        }
        case 1:
          if (count == 0) break;
          // The entry is destroyed here, so order.remove has to go by the row number and not look
          // at the entry.
          plain.rows.erase(plain.rows.begin() + row);
          plain.shown.erase(plain.shown.begin() + row);
          order.remove(row);
          break;
        case 2:
          if (count == 0) break;
          plain.shown[std::size_t(row)] = !plain.shown[std::size_t(row)];
          if (plain.shown[std::size_t(row)]) order.show(row);
          else order.hide(row);
          break;
        case 3: {  // a shown row's value changes and it goes where it now belongs
          if (count == 0 || !plain.shown[std::size_t(row)]) break;
          const int was = order.shownPlace(row);
          // Changed in place while the row is shown, so its old place may no longer fit.
          // placeAfterChange must count as if the row had left: sorted, with "1", "3", "5" shown
          // and the first becoming "4", it gives 1.
          plain.rows[std::size_t(row)]->value = std::to_string(random() % 40);
          const std::vector<int> after = expectedShown(plain, sorted);
          const int wanted = static_cast<int>(std::find(after.begin(), after.end(), row) - after.begin());
          ASSERT_EQ(order.placeAfterChange(row), wanted);
          ASSERT_EQ(order.shownPlace(row), was) << "it stays until it is shown again";
          order.hide(row);
          order.show(row);
          break;
        }
      }
      expectSame(order, plain, sorted);
    }
    expectSame(order, plain, sorted);
    // The same rows put in the other order.
    order.setCompare(sorted ? ShownEntryOrder::Compare() : ShownEntryOrder::Compare(byValue));
    expectSame(order, plain, !sorted);
  }
}

TEST(ShownEntryOrder, AnEmptyListAndItsFirstRow) {
  ShownEntryOrder order;
  order.reset({}, {}, byValue);
  EXPECT_EQ(order.rowCount(), 0);
  EXPECT_EQ(order.shownCount(), 0);
  EXPECT_EQ(order.row(0), -1);
  EXPECT_EQ(order.shownPlace(0), -1);
  const StyleEntry only{"a", "color", "1", ""};
  order.insert(0, &only);
  EXPECT_EQ(order.placeFor(0), 0);
  order.show(0);
  EXPECT_EQ(order.row(0), 0);
  // Removing a shown row has to lower both counts, without a hide before it.
  order.remove(0);
  EXPECT_EQ(order.rowCount(), 0);
  EXPECT_EQ(order.shownCount(), 0);
}

}  // namespace
}  // namespace quillora
