#include "styles/drawable_thumbnail_qt.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "preview/picture_fit.h"
#include "preview/picture_format.h"
#include "preview/picture_surface_pane.h"
#include "project/files.h"
#include "styles/drawable_picture.h"

namespace quillora {
namespace {

// A drawable is an icon or a small piece of a screen: a file beyond this is
// no picture worth reading for a 16-pixel thumbnail.
constexpr std::size_t kDrawableReadLimit = std::size_t{16} << 20;

bool isWebp(const ByteBlock& bytes) {
  return bytes.size() >= 12 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF") &&
         std::equal(bytes.begin() + 8, bytes.begin() + 12, "WEBP");
}

const char* readerFormat(const ByteBlock& bytes) {
  if (isWebp(bytes)) return "webp";
  switch (sniffPictureFormat(bytes)) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Png: return "png";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Icon: return "ico";
    case PictureFormat::Cursor: return "cur";
    default: return nullptr;
  }
}

QImage decodeKeepingAlpha(const ByteBlock& bytes) {
  const char* format = readerFormat(bytes);
  if (!format) return decodePicture(bytes);  // PCX, which has no transparency, or nothing
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  return image.width() > 0 && image.height() > 0 ? image : QImage();
}

}  // namespace

QPixmap drawableThumbnail(const FsPath& componentFolder, const Text& value, int side) {
  const std::optional<FsPath> file = findDrawablePicture(componentFolder, value);
  if (!file || side <= 0) return {};
  QImage picture = decodeKeepingAlpha(readWholeFile(fromFsName(*file), kDrawableReadLimit));
  if (picture.isNull()) return {};
  // A nine-patch's outer pixels only mark how it stretches.
  if (file->size() > 6 && file->ends_with(".9.png") && picture.width() > 2 && picture.height() > 2)
    picture = picture.copy(1, 1, picture.width() - 2, picture.height() - 2);
  const PictureFit fit = fitPicture(picture.width(), picture.height(), side, side);
  QPixmap thumbnail(side, side);
  thumbnail.fill(Qt::transparent);
  QPainter painter(&thumbnail);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(fit.x, fit.y, fit.width, fit.height), picture);
  return thumbnail;
}

}  // namespace quillora
