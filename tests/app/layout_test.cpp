/*
 * Checks the arithmetic of computeMainLayout with plain numbers and no window. Each call passes
 * the width and height available, the size of the preview surface and its current top, and gets
 * back one structure with every size and visibility flag. The tests cover an ordinary window, the
 * values on either side of each limit, and a window too low to show anything.
 */
#include "app/layout.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// Height 680 less 60 leaves 620 visible, so a surface of 800 can scroll by 180. The viewport is
// 480 plus 18 for the scroll bar, its group 16 wider at 514, and the edit width is 1016 - 554 =
// 462.
TEST(MainLayout, WorkedExample) {
  MainLayout l = computeMainLayout(1016, 680, 480, 800, 0);
  EXPECT_EQ(l.visibleHeight, 620);
  EXPECT_EQ(l.surfaceWidth, 480);
  EXPECT_EQ(l.surfaceHeight, 800);
  EXPECT_EQ(l.viewportWidth, 498);
  EXPECT_EQ(l.viewportHeight, 620);
  EXPECT_EQ(l.scrollBarLeft, 480);
  EXPECT_EQ(l.scrollBarHeight, 620);
  EXPECT_TRUE(l.scrollBarEnabled);
  EXPECT_EQ(l.scrollMaximum, 180);
  EXPECT_EQ(l.previewGroupWidth, 514);
  EXPECT_EQ(l.previewGroupHeight, 644);
  EXPECT_TRUE(l.showPreview);
  EXPECT_TRUE(l.showEdit);
  EXPECT_EQ(l.editWidth, 462);
  EXPECT_EQ(l.editGroupLeft, 530);
  EXPECT_EQ(l.editGroupWidth, 478);
  EXPECT_EQ(l.editGroupHeight, 644);
  EXPECT_EQ(l.tabWidth, 462);
  EXPECT_EQ(l.tabHeight, 620);
  EXPECT_EQ(l.labelWidth, 430);
  EXPECT_EQ(l.listWidth, 430);
  EXPECT_EQ(l.listHeight, 492);
}

// Rows come in pairs around a limit. Height 860 shows all 800 pixels, while 859 shows 799 and
// leaves one to scroll. Width 618 gives an edit width of 64, which hides the group, and 619 gives
// 65, which shows it.
TEST(MainLayout, EdgesOfHeightAndWidth) {
  struct Case {
    const char* label;
    int W, H, pw, ph, top;
    bool preview, edit, barEnabled, resetTop;
    int maximum, position, editWidth, tabWidth, listHeight;
  } cases[] = {
      {"whole surface fits", 1016, 860, 480, 800, -40, true, true, false, true, 0, 0, 462, 462, 672},
      {"one pixel short", 1016, 859, 480, 800, -40, true, true, true, false, 1, 40, 462, 462, 671},
      {"too low for any preview", 1016, 60, 480, 800, 0, false, false, false, false, 0, 0, 0, 0, 0},
      {"edit group too narrow", 480 + 138, 680, 480, 800, 0, true, false, true, false, 180, 0, 64, 0, 0},
      {"edit group just wide enough", 480 + 139, 680, 480, 800, 0, true, true, true, false, 180, 0, 65, 65, 492},
      {"list height applied as zero", 1016, 150, 480, 800, 0, true, true, true, false, 710, 0, 462, 462, 0},
  };
  for (const Case& c : cases) {
    MainLayout l = computeMainLayout(c.W, c.H, c.pw, c.ph, c.top);
    EXPECT_EQ(l.showPreview, c.preview) << c.label;
    EXPECT_EQ(l.showEdit, c.edit) << c.label;
    EXPECT_EQ(l.scrollBarEnabled, c.barEnabled) << c.label;
    EXPECT_EQ(l.resetSurfaceTop, c.resetTop) << c.label;
    EXPECT_EQ(l.scrollMaximum, c.maximum) << c.label;
    EXPECT_EQ(l.scrollPosition, c.position) << c.label;
    // Without a preview the edit width is not compared, so the zero in that row of the table is
    // only a filler.
    if (c.preview) {
      EXPECT_EQ(l.editWidth, c.editWidth) << c.label;
    }
    EXPECT_EQ(l.tabWidth, c.tabWidth) << c.label;
    EXPECT_EQ(l.listHeight, c.listHeight) << c.label;
  }
}

// Height 40 is below the 60 taken off, so nothing is visible. The widths are still set: 540 + 18 =
// 558 and 558 + 16 = 574.
TEST(MainLayout, AppliesTheSizesOfTheFirstStepsEvenWhenTooLow) {
  MainLayout l = computeMainLayout(1016, 40, 540, 960, 0);
  EXPECT_FALSE(l.showPreview);
  EXPECT_EQ(l.surfaceWidth, 540);
  EXPECT_EQ(l.viewportWidth, 558);
  EXPECT_EQ(l.previewGroupWidth, 574);
}

}  // namespace
}  // namespace quillora
