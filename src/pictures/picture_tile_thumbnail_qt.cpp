#include "pictures/picture_tile_thumbnail_qt.h"

#include <QPainter>

#include "preview/picture_decoder_qt.h"
#include "preview/picture_fit.h"

namespace quillora {

void paintCheckerboard(QPainter& painter, const QRect& area, int square) {
  painter.fillRect(area, QColor(0xFF, 0xFF, 0xFF));
  const QColor dark(0xCC, 0xCC, 0xCC);
  for (int y = area.top(); y <= area.bottom(); y += square)
    for (int x = area.left() + ((y - area.top()) / square % 2) * square; x <= area.right(); x += 2 * square)
      painter.fillRect(QRect(x, y, square, square).intersected(area), dark);
}

PictureFileRead readTileThumbnail(const FsPath& file, const std::shared_ptr<const ByteBlock>& content, bool ninePatch,
                                  int side) {
  PictureFileRead read;
  QImage whole;
  if (content) {
    whole = decodeDrawablePicture(*content);
    read.result = whole.isNull() ? PictureReadResult::Undecodable : PictureReadResult::Decoded;
    read.fullSize = whole.size();
  } else {
    PictureReadOptions options;
    options.keepAlpha = options.acceptWebp = true;
    // A nine-patch is cut before it is reduced; it is small, as drawables are.
    options.detailBound = ninePatch ? QSize(4096, 4096) : QSize();
    options.overviewBound = ninePatch ? QSize() : QSize(side, side);
    read = readPictureFile(file, options);
    whole = ninePatch ? read.detail : read.overview;
    read.detail = read.overview = QImage();
  }
  if (whole.isNull()) return read;
  if (ninePatch && whole.width() > 2 && whole.height() > 2) whole = whole.copy(1, 1, whole.width() - 2, whole.height() - 2);
  QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tile);
  paintCheckerboard(painter, tile.rect());
  const PictureFit fit = fitPicture(whole.width(), whole.height(), side, side);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Small pictures keep their size; only larger ones are reduced.
  const bool fits = whole.width() <= side && whole.height() <= side;
  const QRect target = fits ? QRect((side - whole.width()) / 2, (side - whole.height()) / 2, whole.width(), whole.height())
                            : QRect(fit.x, fit.y, fit.width, fit.height);
  painter.drawImage(target, whole);
  painter.end();
  read.overview = tile;
  return read;
}

}  // namespace quillora
