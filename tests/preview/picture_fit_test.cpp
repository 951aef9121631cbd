#include "preview/picture_fit.h"

#include <gtest/gtest.h>

#include <climits>

namespace quillora {
namespace {

TEST(PictureFit, KeepsTheAspectRatioAndCentres) {
  struct Case {
    int pw, ph, sw, sh;
    PictureFit fit;
  };
  const Case cases[] = {
      {1080, 1920, 480, 800, {15, 0, 450, 800}},  // taller than the surface: bars left and right
      {1080, 1920, 540, 960, {0, 0, 540, 960}},   // the same ratio fills it
      {1080, 1920, 480, 854, {0, 0, 480, 853}},   // 1920 * 480 / 1080 = 853.3
      {1920, 1080, 480, 800, {0, 265, 480, 270}}, // wider: bars above and below
      {320, 480, 480, 800, {0, 40, 480, 720}},    // smaller pictures are enlarged
      {480, 800, 480, 800, {0, 0, 480, 800}},
      {1, 1, 480, 800, {0, 160, 480, 480}},
      {1, 100000, 480, 800, {239, 0, 1, 800}},    // never thinner than one pixel
      {100000, 1, 480, 800, {0, 399, 480, 1}},
      {INT_MAX, INT_MAX - 1, 480, 800, {0, 160, 480, 479}},  // no overflow
      {0, 1920, 480, 800, {0, 0, 0, 0}},
      {1080, -1, 480, 800, {0, 0, 0, 0}},
      {1080, 1920, 0, 800, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " in " << c.sw << "x" << c.sh);
    const PictureFit fit = fitPicture(c.pw, c.ph, c.sw, c.sh);
    EXPECT_EQ(fit.x, c.fit.x);
    EXPECT_EQ(fit.y, c.fit.y);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
  }
}

}  // namespace
}  // namespace quillora
