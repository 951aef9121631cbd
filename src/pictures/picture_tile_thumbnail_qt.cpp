#include "pictures/picture_tile_thumbnail_qt.h"

#include <QPainter>

#include "preview/checkerboard_qt.h"
#include "preview/picture_file_read_qt.h"
#include "preview/picture_fit.h"
#include "preview/picture_thumbnail_qt.h"

namespace quillora {

PictureFileRead readTileThumbnail(const FsPath& file, const std::shared_ptr<const ByteBlock>& content, bool ninePatch,
                                  int side) {
  PictureFileRead read;
  QImage whole;
  if (content) {
    // A replaced picture may be large: decoded under the same bound as a file.
    DecodedPicture decoded = decodePictureBytes(*content);
    whole = std::move(decoded.image);
    read.result = decoded.result;
    read.fullSize = decoded.size;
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
  if (ninePatch) whole = withoutNinePatchBorder(whole);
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
