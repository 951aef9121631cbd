// The size of the picture a chosen one replaces: read from its header alone
// when the header tells it, decoded only when it does not.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "pictures/picture_replacement_qt.h"
#include "support/encoded_picture.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/settled_pictures.h"

namespace quillora {
namespace {

using test::encoded;

QImage filled(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(qRgb(0, 90, 0));
  return image;
}

TEST(PicturePixelSize, FromTheHeaderWhenItTellsElseDecoded) {
  test::ScratchFolder scratch;
  test::ReadThreads reads;
  // The header of a 100 by 80 PNG before bytes that no decoder takes: its
  // size can only have come from the header.
  const std::string png = encoded(filled(100, 80), "png");
  const std::string ico = encoded(filled(16, 16), "ico");
  const std::string webp = encoded(filled(5, 3), "webp");
  struct Case {
    const char* name;
    std::string bytes;  // written to the file unless in memory
    bool inMemory;
    QSize size;
    int reads;  // of the file
  };
  const std::vector<Case> cases = {
      {"header.png", png.substr(0, 33) + std::string(500, 'x'), false, QSize(100, 80), 1},
      {"icon.ico", ico, false, QSize(16, 16), 2},  // no header reader: read again whole and decoded
      {"kept.webp", webp, true, QSize(5, 3), 0},
      {"text.png", "not a picture", false, QSize(), 2},
      {"missing.png", "", false, QSize(), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = scratch.path() / c.name;
    PictureSource source{test::fsPath(file), nullptr};
    if (c.inMemory) source = {FsPath(), std::make_shared<const ByteBlock>(c.bytes.begin(), c.bytes.end())};
    else if (c.bytes.size()) test::writeBytes(file, c.bytes);
    EXPECT_EQ(picturePixelSize(source), c.size);
    EXPECT_EQ(reads.of(file.string()), c.reads);
  }
}

}  // namespace
}  // namespace quillora
