#include "preview/picture_thumbnail_qt.h"

#include <QBuffer>
#include <algorithm>
#include <QImageReader>
#include <QPainter>

#include "preview/picture_decoder_qt.h"
#include "preview/picture_fit.h"
#include "project/files.h"
#include "styles/drawable_picture.h"

namespace quillora {
namespace {

// A drawable is an icon or a small piece of a screen: a file beyond this is
// no picture worth reading to show beside a value.
constexpr std::size_t kDrawableReadLimit = std::size_t{16} << 20;

// Drawables are often WebP, which no wallpaper may be: it is recognised here
// only, by its RIFF header, and read when Qt has a reader for it.
bool isWebp(const ByteBlock& bytes) {
  return bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
         std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP");
}

QImage decodeWebp(const ByteBlock& bytes) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "webp");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

bool isNinePatch(const FsPath& path) {
  if (path.size() < 6) return false;
  FsPath end = path.substr(path.size() - 6);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return end == ".9.png";
}

}  // namespace

QImage readDrawablePicture(const FsPath& componentFolder, const Text& value) {
  return readDrawablePicture(std::vector<FsPath>{componentFolder}, value);
}

QImage readDrawablePicture(const std::vector<FsPath>& folders, const Text& value) {
  const std::optional<FsPath> file = findDrawablePicture(folders, value);
  if (!file) return {};
  const ByteBlock bytes = readWholeFile(fromFsName(*file), kDrawableReadLimit);
  QImage image = isWebp(bytes) ? decodeWebp(bytes) : decodePictureWithAlpha(bytes);
  if (!image.isNull() && isNinePatch(*file) && image.width() > 2 && image.height() > 2)
    image = image.copy(1, 1, image.width() - 2, image.height() - 2);
  return image;
}

QImage pictureThumbnail(const QImage& picture, int side) {
  if (picture.isNull() || side <= 0) return {};
  const PictureFit fit = fitPicture(picture.width(), picture.height(), side, side);
  QImage thumbnail(side, side, QImage::Format_ARGB32_Premultiplied);
  thumbnail.fill(Qt::transparent);
  QPainter painter(&thumbnail);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(fit.x, fit.y, fit.width, fit.height), picture);
  painter.end();
  return thumbnail;
}

}  // namespace quillora
