// The nine-patch border rule over small hand-drawn pictures.
#include <gtest/gtest.h>

#include <string>

#include "preview/nine_patch.h"

namespace quillora {
namespace {

// One character per pixel: '.' transparent, '#' black mark, 'r' layout-bounds
// red, 'g' grey, 'w' opaque white (the picture's own pixels), 's' half-transparent black.
std::vector<std::uint32_t> drawn(const std::vector<std::string>& rows) {
  // Pixels are 0xAARRGGBB, appended row by row, so every row of a drawing must have the same
  // length or later rows shift sideways.
  std::vector<std::uint32_t> pixels;
  for (const std::string& row : rows)
    for (char c : row)
      pixels.push_back(c == '.' ? 0x00000000u
                       : c == '#' ? 0xFF000000u
                       : c == 'r' ? 0xFFFF0000u
                       : c == 'g' ? 0xFF808080u
                       : c == 's' ? 0x80000000u
                                  : 0xFFFFFFFFu);
  return pixels;
}

// Needs at least one row, since the width comes from the first. The rows lie end to end without
// gaps, so the last argument repeats that width.
NinePatch analysed(const std::vector<std::string>& rows) {
  const std::vector<std::uint32_t> pixels = drawn(rows);
  return analyseNinePatch(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pixels.data(), rows[0].size());
}

TEST(NinePatch, BordersValidInvalidAndMissing) {
  struct Case {
    const char* label;
    std::vector<std::string> rows;
    NinePatchState state;
  };
  // Top and left edges mark stretching, bottom and right mark padding. Stretching may have several
  // runs but padding only one per edge, and red passes only on the padding edges. A 2 by 2 picture
  // is all border, with no pixel inside it.
  const std::vector<Case> cases = {
      {"stretch and padding", {".##..", "#www#", "#www.", ".###.",}, NinePatchState::Valid},
      {"two stretch runs, no padding", {".#.#..", "#wwww.", ".wwww.", "#wwww.", "......"}, NinePatchState::Valid},
      {"layout bounds beside the padding", {".#..", "#ww#", "#wwr", ".r#."}, NinePatchState::Valid},
      {"no marks at all", {"....", ".ww.", ".ww.", "...."}, NinePatchState::Missing},
      {"an ordinary picture", {"wwww", "wwww", "wwww"}, NinePatchState::Invalid},
      {"grey in the border", {".#g.", "#ww.", "...."}, NinePatchState::Invalid},
      {"half-transparent black", {".#s.", "#ww.", "...."}, NinePatchState::Invalid},
      {"black corner", {"##..", "#ww.", "...."}, NinePatchState::Invalid},
      {"no stretch on the left", {".#..", ".ww.", "...."}, NinePatchState::Invalid},
      {"two padding runs", {".##...", "#wwww.", ".#.#..",}, NinePatchState::Invalid},
      {"red where stretching is marked", {".r#.", "#ww.", "...."}, NinePatchState::Invalid},
      {"too small for a border", {"..", ".."}, NinePatchState::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const NinePatch patch = analysed(c.rows);
    EXPECT_EQ(patch.state, c.state);
    // Missing must carry a problem text too, not just Invalid.
    EXPECT_EQ(patch.problem.empty(), c.state == NinePatchState::Valid);
  }
}

TEST(NinePatch, RunsCountInsideTheBorder) {
  // Runs are half-open and count from the first pixel inside the border, one less than the drawn
  // column or row. The top marks columns 1 and 3 to 4, giving {0, 1} and {2, 4}; the right edge
  // marks rows 2 to 3, giving {1, 3}.
  const NinePatch patch = analysed({".#.##.", "#wwww.", "#wwww#", ".wwww#", "..##..", });
  ASSERT_EQ(patch.state, NinePatchState::Valid);
  EXPECT_EQ(patch.stretchX, (std::vector<NinePatchRun>{{0, 1}, {2, 4}}));
  EXPECT_EQ(patch.stretchY, (std::vector<NinePatchRun>{{0, 2}}));
  EXPECT_EQ(patch.paddingX, (std::vector<NinePatchRun>{{1, 3}}));
  EXPECT_EQ(patch.paddingY, (std::vector<NinePatchRun>{{1, 3}}));
}

TEST(NinePatch, NamesEndingInNinePng) {
  // The ending must be the whole ".9.png", in either case: "bg9.png" lacks the first dot and
  // ".9.pn" the last letter.
  EXPECT_TRUE(isNinePatchName("bg.9.png"));
  EXPECT_TRUE(isNinePatchName("BG.9.PNG"));
  EXPECT_FALSE(isNinePatchName("bg.png"));
  EXPECT_FALSE(isNinePatchName("bg9.png"));
  EXPECT_FALSE(isNinePatchName(".9.pn"));
}

}  // namespace
}  // namespace quillora
