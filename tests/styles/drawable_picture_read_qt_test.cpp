// Reading the pictures that drawable values name, as the entry dialog and the
// entry list show them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <filesystem>
#include <string>

#include "preview/picture_thumbnail_qt.h"
#include "styles/drawable_picture_read_qt.h"
#include "support/path_text.h"
#include "support/encoded_picture.h"
#include "support/scratch.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::encoded;

QImage grey(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(qRgb(90, 90, 90));
  return image;
}

// A nine-patch: black marks on a transparent one-pixel border around green.
QImage ninePatch() {
  QImage image(6, 5, QImage::Format_ARGB32);
  image.fill(qRgba(0, 0, 0, 0));
  // Fills x 1 to 4 and y 1 to 3 of the 6x5 image, leaving the outermost pixels as border and a 4x3
  // picture inside.
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 5; ++x) image.setPixel(x, y, qRgb(0, 160, 0));
  // On Android, marks on the top and left edges say which columns and rows may stretch. They are
  // opaque black, so one left in the result would fail the colour check on the bar.
  image.setPixel(2, 0, qRgb(0, 0, 0));
  image.setPixel(0, 2, qRgb(0, 0, 0));
  return image;
}

TEST(DrawablePictureReading, DecodesByContentKeepsAlphaAndDropsANinePatchBorder) {
  test::ScratchFolder component;
  const fs::path res = component.path() / "res";
  // ARGB32 keeps colour and alpha apart, so red stays 255 at alpha 128 and both can be checked
  // after the round trip through PNG.
  QImage halfRed(3, 2, QImage::Format_ARGB32);
  halfRed.fill(qRgba(255, 0, 0, 128));
  test::writeBytes(res / "drawable-xhdpi" / "glass.png", encoded(halfRed, "png", 100));
  test::writeBytes(res / "drawable-xhdpi" / "bar.9.png", encoded(ninePatch(), "png", 100));
  // A JPEG under a PNG name: the bytes decide.
  test::writeBytes(res / "drawable-mdpi" / "photo.png", encoded(grey(5, 7), "jpeg", 100));
  // The lookup can match this file by name, but its bytes decode to nothing, so the result must be
  // a null image, just as for a name with no file.
  test::writeBytes(res / "drawable-mdpi" / "text.png", "not a picture");

  QImage glass = readDrawablePicture(test::fsPath(component.path()), "@drawable/glass");
  // Stops the test on a wrong size, since a null image has no pixel at (1, 1) to read.
  ASSERT_EQ(glass.size(), QSize(3, 2));
  EXPECT_EQ(qAlpha(glass.pixel(1, 1)), 128);
  EXPECT_EQ(qRed(glass.pixel(1, 1)), 255);

  QImage bar = readDrawablePicture(test::fsPath(component.path()), "@drawable/bar");
  // 6x5 less one pixel on each side is 4x3. The value says "bar" without the ".9", and every
  // remaining pixel must be the green of the middle.
  ASSERT_EQ(bar.size(), QSize(4, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(bar.pixel(x, y), qRgb(0, 160, 0)) << x << "," << y;

  EXPECT_EQ(readDrawablePicture(test::fsPath(component.path()), "@drawable/photo").size(), QSize(5, 7));
  EXPECT_TRUE(readDrawablePicture(test::fsPath(component.path()), "@drawable/text").isNull());
  EXPECT_TRUE(readDrawablePicture(test::fsPath(component.path()), "@drawable/none").isNull());
  // A picture the user may not read is no picture, and nothing worse; root reads it.
  const fs::path locked = res / "drawable-mdpi" / "locked.png";
  test::writeBytes(locked, encoded(grey(2, 2), "png", 100));
  fs::permissions(locked, fs::perms::none);
  EXPECT_EQ(readDrawablePicture(test::fsPath(component.path()), "@drawable/locked").isNull(), ::geteuid() != 0);
  EXPECT_TRUE(readDrawablePicture(test::fsPath(component.path()), "#ff0000").isNull());

  // The thumbnail keeps the aspect ratio in its square, transparent around.
  const QImage thumb = pictureThumbnail(glass, 30);
  // The 3x2 picture scales by 10 to 30x20 in the 30x30 square. Centred, it leaves 5 empty rows
  // above and below, so y = 2 falls in the transparent band and y = 15 in the picture.
  ASSERT_EQ(thumb.size(), QSize(30, 30));
  EXPECT_EQ(qAlpha(thumb.pixel(15, 2)), 0);
  // Scaling may round the alpha slightly, hence the tolerance of 2 around 128.
  EXPECT_NEAR(qAlpha(thumb.pixel(15, 15)), 128, 2);
  EXPECT_TRUE(pictureThumbnail(QImage(), 16).isNull());
}

TEST(DrawablePictureReading, ReadsWebpDrawables) {
  // WebP support in Qt is an optional plugin. The writer is needed to make the test file and the
  // reader to decode it, so lacking either one skips the test instead of failing it.
  if (!QImageWriter::supportedImageFormats().contains("webp") || !QImageReader::supportedImageFormats().contains("webp"))
    GTEST_SKIP() << "Qt has no WebP plugin here (Debian package qt6-image-formats-plugins)";
  test::ScratchFolder component;
  QImage blue(9, 4, QImage::Format_ARGB32);
  blue.fill(qRgb(0, 0, 255));
  test::writeBytes(component.path() / "res" / "drawable-xxhdpi" / "w.webp", encoded(blue, "webp", 100));
  const QImage read = readDrawablePicture(test::fsPath(component.path()), "@drawable/w");
  ASSERT_EQ(read.size(), QSize(9, 4));
  // Bounds instead of equality leave room for small coding errors: red and green may add up to 15,
  // and blue may drop to 241.
  EXPECT_LT(qRed(read.pixel(4, 2)) + qGreen(read.pixel(4, 2)), 16);
  EXPECT_GT(qBlue(read.pixel(4, 2)), 240);
}

}  // namespace
}  // namespace quillora
