// Reading picture files for showing them: outcomes, the parts kept of a large
// picture, and the bound on what is decoded.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>

#include "preview/picture_file_read_qt.h"
#include "support/path_text.h"
#include "support/encoded_picture.h"
#include "support/scratch.h"

namespace quillora {
namespace {

using test::encoded;
using test::pngClaiming;

// Four quadrants of their own colours, so that any cut or scaling shows.
const QRgb kQuadrant[2][2] = {{qRgb(220, 0, 0), qRgb(0, 200, 0)}, {qRgb(0, 0, 210), qRgb(230, 230, 0)}};

// With an odd side the middle row or column belongs to the second half: at width 5 the right half
// starts at column 2.
QImage quadrants(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, kQuadrant[y >= h / 2][x >= w / 2]);
  return image;
}

// JPEG loss and scaling shift the channels a little, hence the tolerance of 24. Two quadrant
// colours differ by at least 200 in some channel, so they cannot be confused.
void expectNear(QRgb got, QRgb want, const char* where) {
  EXPECT_NEAR(qRed(got), qRed(want), 24) << where;
  EXPECT_NEAR(qGreen(got), qGreen(want), 24) << where;
  EXPECT_NEAR(qBlue(got), qBlue(want), 24) << where;
}

TEST(PictureFileRead, OutcomesOfEachKindOfFile) {
  test::ScratchFolder scratch;
  QImage translucent(6, 4, QImage::Format_ARGB32);
  // Fully transparent pixels: such a picture still counts as decoded.
  translucent.fill(qRgba(0, 0, 255, 0));
  struct Case {
    const char* name;
    std::string bytes;  // "" with folder: a folder of that name
    bool folder;
    bool webp;
    PictureReadResult result;
    QSize size;
  };
  // A failed read is expected to have the size 0 by 0, which a null QImage reports; a default
  // QSize would be -1 by -1 and not match. The same WebP bytes appear twice, since only the option
  // decides whether they are accepted.
  const std::vector<Case> cases = {
      {"a.png", encoded(translucent, "png"), false, false, PictureReadResult::Decoded, QSize(6, 4)},
      {"b.jpg", encoded(quadrants(8, 8), "jpeg"), false, false, PictureReadResult::Decoded, QSize(8, 8)},
      {"c.webp", encoded(quadrants(8, 6), "webp"), false, false, PictureReadResult::Undecodable, QSize(0, 0)},
      {"d.webp", encoded(quadrants(8, 6), "webp"), false, true, PictureReadResult::Decoded, QSize(8, 6)},
      {"e.txt", "not a picture at all", false, false, PictureReadResult::Undecodable, QSize(0, 0)},
      {"f.png", "", false, false, PictureReadResult::Undecodable, QSize(0, 0)},
      {"folder.png", "", true, false, PictureReadResult::Undecodable, QSize(0, 0)},
      {"huge.png", pngClaiming(20000, 20000), false, false, PictureReadResult::TooLarge, QSize(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = scratch.path() / c.name;
    // The folder and the file of no bytes both exist, so they must be reported as undecodable and
    // not as missing.
    if (c.folder) std::filesystem::create_directories(file);
    else test::writeBytes(file, c.bytes);
    PictureReadOptions options;
    options.acceptWebp = c.webp;
    const PictureFileRead read = readPictureFile(test::fsPath(file), options);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.detail.size(), c.size);
    EXPECT_EQ(read.overview.size(), c.size);
  }
  EXPECT_EQ(readPictureFile(FsPath(scratch / "none.png")).result, PictureReadResult::Missing);
  // Uses e.txt left by the loop above: a path that goes through a plain file is missing too, not
  // an error of its own.
  EXPECT_EQ(readPictureFile(FsPath(scratch / "e.txt/below.png")).result, PictureReadResult::Missing);
}

TEST(PictureFileRead, AlphaIsKeptOnlyWhenAsked) {
  test::ScratchFolder scratch;
  QImage translucent(3, 3, QImage::Format_ARGB32);
  translucent.fill(qRgba(255, 0, 0, 0));
  test::writeBytes(scratch.path() / "t.png", encoded(translucent, "png"));
  const PictureFileRead opaque = readPictureFile(FsPath(scratch / "t.png"));
  // Opaque means that the alpha is replaced, not that the pixel is blended with a background, so
  // red stays at 255.
  EXPECT_EQ(qAlpha(opaque.detail.pixel(1, 1)), 255);
  EXPECT_EQ(qRed(opaque.detail.pixel(1, 1)), 255) << "the pixel keeps its colour";
  PictureReadOptions options;
  options.keepAlpha = true;
  EXPECT_EQ(qAlpha(readPictureFile(FsPath(scratch / "t.png"), options).detail.pixel(1, 1)), 0);
}

// A picture beyond the bounds keeps its top-left part at its own size and is
// reduced whole, by the JPEG decoder itself and by cutting a whole PNG.
TEST(PictureFileRead, ALargePictureKeepsItsCornerAndAReducedWhole) {
  test::ScratchFolder scratch;
  const QImage picture = quadrants(1200, 400);
  PictureReadOptions options;
  // The detail is a cut of 256 by 300 pixels. The overview is the whole picture at a quarter of
  // its size, 1200 by 400 becoming 300 by 100.
  options.detailBound = QSize(256, 300);
  options.overviewBound = QSize(300, 300);
  for (const char* format : {"jpeg", "png"}) {
    SCOPED_TRACE(format);
    const std::filesystem::path file = scratch.path() / (std::string("p.") + format);
    test::writeBytes(file, encoded(picture, format, 95));
    const PictureFileRead read = readPictureFile(test::fsPath(file), options);
    ASSERT_EQ(read.result, PictureReadResult::Decoded);
    EXPECT_EQ(read.fullSize, QSize(1200, 400));
    ASSERT_EQ(read.detail.size(), QSize(256, 300));
    // Rows 190 and 210 lie on either side of the picture's middle row, 200. If the detail had been
    // scaled, that border would have moved and one of the two would show the wrong colour.
    expectNear(read.detail.pixel(250, 190), kQuadrant[0][0], "the corner, all of one quadrant");
    expectNear(read.detail.pixel(250, 210), kQuadrant[1][0], "the corner's lower half");
    ASSERT_EQ(read.overview.size(), QSize(300, 100));
    expectNear(read.overview.pixel(10, 10), kQuadrant[0][0], "overview top-left");
    expectNear(read.overview.pixel(290, 90), kQuadrant[1][1], "overview bottom-right");
  }
  // Only the part asked for is made.
  options.detailBound = QSize();
  test::writeBytes(scratch.path() / "q.png", encoded(picture, "png"));
  const PictureFileRead overviewOnly = readPictureFile(FsPath(scratch / "q.png"), options);
  // An unset bound for the detail leaves it null, while the overview comes out as before.
  EXPECT_TRUE(overviewOnly.detail.isNull());
  EXPECT_EQ(overviewOnly.overview.size(), QSize(300, 100));
}

// The larger side decides the scale and the other follows, but never below one pixel: 9000 by 3 in
// 90 by 90 would give 0.03 rows and is raised to 1. An unset bound leaves the size alone.
TEST(PictureFileRead, ReducedToFitNeverEnlarges) {
  EXPECT_EQ(reducedToFit(QSize(100, 50), QSize(200, 200)), QSize(100, 50));
  EXPECT_EQ(reducedToFit(QSize(8000, 8000), QSize(2048, 2048)), QSize(2048, 2048));
  EXPECT_EQ(reducedToFit(QSize(9000, 3), QSize(90, 90)), QSize(90, 1));
  EXPECT_EQ(reducedToFit(QSize(100, 50), QSize()), QSize(100, 50));
}

}  // namespace
}  // namespace quillora
