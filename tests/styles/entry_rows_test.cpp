// The entry list's rows in a positional tree, against a plain vector put
// through the same random inserts and erases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "styles/entry_rows.h"

namespace quillora {
namespace {

// Runs an EntryRows and a plain vector of names through the same seeded random steps, so that a
// failing case repeats exactly under gtest. Size and one random row are compared after each step,
// and the whole order, read through forEach, once at the end of a case. The second test holds a
// pointer to one entry while rows around it are inserted and erased.
StyleEntry entryNumbered(int n) { return {"entry_" + std::to_string(n), "color", "#" + std::to_string(n), ""}; }

std::vector<std::string> namesOf(const EntryRows& rows) {
  std::vector<std::string> names;
  rows.forEach([&names](const StyleEntry& e) { names.push_back(e.name); });
  return names;
}

TEST(EntryRows, RandomInsertsAndErasesKeepTheOrderAPlainVectorKeeps) {
  struct Case {
    int start, steps;
    unsigned seed;
  } cases[] = {{0, 400, 1}, {1, 400, 2}, {1000, 2000, 3}, {5, 3000, 4}};
  for (const Case& c : cases) {
    std::vector<StyleEntry> start;
    for (int i = 0; i < c.start; ++i) start.push_back(entryNumbered(i));
    EntryRows rows;
    rows.assign(start);
    std::vector<std::string> expected;
    for (const StyleEntry& e : start) expected.push_back(e.name);
    std::mt19937 random(c.seed);
    int next = c.start;
    for (int step = 0; step < c.steps; ++step) {
      const int size = static_cast<int>(expected.size());
      // 0 to 3 inserts, 4 to 6 erases one row and 7 erases a run; an empty list can only be
      // inserted into.
      const unsigned what = random() % 8;
      if (size == 0 || what < 4) {
        // The + 1 lets the position equal the size, which appends.
        const int at = static_cast<int>(random() % static_cast<unsigned>(size + 1));
        rows.insert(at, entryNumbered(next));
        expected.insert(expected.begin() + at, "entry_" + std::to_string(next++));
      } else {
        const int at = static_cast<int>(random() % static_cast<unsigned>(size));
        // With 10 rows and at 7, the run is 1 + (0 to 2) rows long, so it ends at the last row at
        // the latest.
        const int count = what == 7 ? 1 + static_cast<int>(random() % static_cast<unsigned>(size - at)) : 1;
        rows.erase(at, count);
        expected.erase(expected.begin() + at, expected.begin() + at + count);
      }
      ASSERT_EQ(rows.size(), static_cast<int>(expected.size())) << "case seed " << c.seed << " step " << step;
      if (!expected.empty()) {
        const int probe = static_cast<int>(random() % expected.size());
        ASSERT_EQ(rows.at(probe).name, expected[static_cast<std::size_t>(probe)]);
      }
    }
    EXPECT_EQ(namesOf(rows), expected) << "case seed " << c.seed;
  }
}

TEST(EntryRows, AnEntryKeepsItsAddressWhileOtherRowsComeAndGo) {
  EntryRows rows;
  std::vector<StyleEntry> start;
  for (int i = 0; i < 100; ++i) start.push_back(entryNumbered(i));
  rows.assign(start);
  const StyleEntry* kept = &rows.at(50);
  for (int i = 0; i < 40; ++i) rows.insert(0, entryNumbered(1000 + i));
  rows.erase(0, 60);  // the 40 new rows and the first 20 old ones
  rows.insert(rows.size(), entryNumbered(2000));
  // Row 50 moved to 90 with the 40 inserts and to 30 with the 60 erased; the append lies behind
  // it.
  EXPECT_EQ(kept, &rows.at(30));
  EXPECT_EQ(kept->name, "entry_50");
  rows.at(30).value = "changed";
  EXPECT_EQ(kept->value, "changed");

  rows.assign({});
  EXPECT_EQ(rows.size(), 0);
  EXPECT_TRUE(namesOf(rows).empty());
}

}  // namespace
}  // namespace quillora
