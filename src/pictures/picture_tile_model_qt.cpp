/*
 * Serves a component's pictures as list rows and fills in their thumbnails as readings come back.
 * The items and the tiles are two parallel lists, changed together so that a row means the same
 * picture in both. Each tile carries a key, and the cache, the pending requests and the returning
 * results all go by that key, because rows shift while a reading is under way. When the view asks
 * for a decoration, it gets the cached image or a placeholder; in the latter case a reading is
 * requested unless an earlier one failed, and its result announces the row as changed, so the view
 * asks again.
 */
#include "pictures/picture_tile_model_qt.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "pictures/picture_tile_thumbnail_qt.h"
#include "preview/checkerboard_qt.h"
#include "preview/nine_patch.h"
#include "preview/picture_loader_qt.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"

namespace quillora {
namespace {

constexpr int kShownPriority = 10;  // asked for by the view: on the screen now
// Four bytes for each pixel of a full square tile, in KiB: the cost each thumbnail is entered at,
// whatever its real size.
constexpr int kThumbnailKiB = kTileThumbnailSide * kTileThumbnailSide * 4 / 1024;

const QImage& placeholder() {
  static const QImage blank = [] {
    QImage image(kTileThumbnailSide, kTileThumbnailSide, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    paintCheckerboard(painter, image.rect());
    return image;
  }();
  return blank;
}

// New content is not on disk yet, so its own length is shown; fileSize follows only at a save.
std::uint64_t shownFileSize(const PictureItem& item) { return item.content ? item.content->size() : item.fileSize; }

}  // namespace

// Units step at 1024: 1023 gives "1023 B", 1536 gives "1.5 KB", and 1048576 gives "1.0 MB".
Text fileSizeText(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1024) std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  else if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
  else std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
  return text;
}

PictureTileModel::PictureTileModel(QObject* parent) : QAbstractListModel(parent), loader_(new PictureLoader(this)) {
  cache_.setMaxCost(kCacheKiB);
}

int PictureTileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(set_.items.size());
}

QSize PictureTileModel::pixelSize(int row) const { return tiles_[row].pixelSize; }

QVariant PictureTileModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  const PictureItem& item = set_.items[row];
  const Tile& tile = tiles_[row];
  switch (role) {
    case Qt::DisplayRole: {
      // Three cases: the pixel size once it is known, a notice when the reading gave no image, and
      // nothing while the reading is still to come.
      Text size = tile.pixelSize.isValid()
                      ? std::to_string(tile.pixelSize.width()) + "×"_text + std::to_string(tile.pixelSize.height()) + " · "_text
                      : (tile.failed ? "无法显示 · "_text : Text());
      return tile.name + QLatin1Char('\n') + tile.folder + QLatin1Char('\n') + toQString(size + fileSizeText(shownFileSize(item)));
    }
    case Qt::DecorationRole: return thumbnail(row);
    case Qt::ToolTipRole: {
      Text tip = fromFsName(item.path);
      const std::vector<Text> entries = entriesNaming(row);
      for (std::size_t i = 0; i < entries.size(); ++i) tip += (i == 0 ? "\n条目："_text : "、"_text) + entries[i];
      return toQString(tip);
    }
    case Qt::FontRole: {
      if (entriesNaming(row).empty()) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case NameRole: return tile.name;
    case FolderRole: return tile.folder;
    case FileSizeRole: return QVariant::fromValue<qulonglong>(shownFileSize(item));
    case PathRole: return QByteArray::fromStdString(item.path.bytes());
    case PixelSizeRole: return tile.pixelSize;
    case NamedRole: return !entriesNaming(row).empty();
    default: return {};
  }
}

void PictureTileModel::load(PictureSet set) {
  beginResetModel();
  // Results of readings begun for the earlier component carry the old number and are ignored when
  // they arrive.
  ++generation_;
  set_ = std::move(set);
  tiles_.clear();
  tiles_.reserve(set_.items.size());
  for (const PictureItem& item : set_.items) tiles_.push_back(tileFor(item));
  cache_.clear();
  requested_.clear();
  endResetModel();
  // Comes last, since request reads both the items and the tiles of the new component.
  prefetch();
}

// A save leaves the rows and keys as they are, so the thumbnails stay valid and only the view is
// told to read the data again.
void PictureTileModel::pictureSetSaved() {
  if (!tiles_.empty()) emit dataChanged(index(0), index(rowCount() - 1));
}

void PictureTileModel::insertItem(int row, const PictureItem& item) {
  beginInsertRows(QModelIndex(), row, row);
  set_.items.insert(set_.items.begin() + row, item);
  tiles_.insert(tiles_.begin() + row, tileFor(item));
  endInsertRows();
}

void PictureTileModel::removeItem(int row) {
  beginRemoveRows(QModelIndex(), row, row);
  // The key is needed here, so this precedes the erase. A reading still under way is left to
  // finish; its key then matches no tile and the image is dropped.
  cache_.remove(tiles_[row].key);
  set_.items.erase(set_.items.begin() + row);
  tiles_.erase(tiles_.begin() + row);
  endRemoveRows();
}

void PictureTileModel::setItem(int row, const PictureItem& item) {
  // Compares the pointers, not the bytes: equal bytes in another block count as new content. A
  // plain rename keeps the pointer, and with it the key, the thumbnail and the pixel size.
  const bool newContent = item.content != set_.items[row].content;
  set_.items[row] = item;
  if (newContent) {
    cache_.remove(tiles_[row].key);
    tiles_[row] = tileFor(item);
  } else {
    const Tile named = tileFor(item);
    tiles_[row].name = named.name;
    tiles_[row].folder = named.folder;
  }
  emit dataChanged(index(row), index(row));
}

// A fresh key each time means that a result for the earlier content cannot land on the new tile.
PictureTileModel::Tile PictureTileModel::tileFor(const PictureItem& item) {
  return Tile{newKey(), QSize(), false, toQString(fromFsName(item.path.name())),
              toQString(pictureFolderLabel(item.path.parent()))};
}

int PictureTileModel::rowOfPath(const FsPath& relativePath) const {
  for (std::size_t i = 0; i < set_.items.size(); ++i)
    if (set_.items[i].path == relativePath) return static_cast<int>(i);
  return -1;
}

void PictureTileModel::setNamingEntries(std::map<Text, std::vector<Text>> naming) {
  naming_ = std::move(naming);
  if (!tiles_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {Qt::FontRole, Qt::ToolTipRole, NamedRole});
}

std::vector<Text> PictureTileModel::entriesNaming(int row) const {
  if (naming_.empty()) return {};
  auto found = naming_.find(drawableNameOf(set_.items[row].path.name()));
  return found == naming_.end() ? std::vector<Text>{} : found->second;
}

int PictureTileModel::thumbnailsPending() const { return static_cast<int>(requested_.size()); }

QImage PictureTileModel::thumbnail(int row) const {
  // The cache may have evicted an image made earlier; the tile is then simply requested again. A
  // failed tile is not, or each repaint would start another reading.
  if (const QImage* cached = cache_.object(tiles_[row].key)) return *cached;
  if (!tiles_[row].failed) request(row, kShownPriority);
  return placeholder();
}

void PictureTileModel::request(int row, int priority) const {
  const quint64 key = tiles_[row].key;
  // Asked for again more urgently (it came on the screen), it is read again
  // ahead of the queue; whichever reading ends first is kept.
  auto [asked, first] = requested_.emplace(key, priority);
  // Prefetched at 0 and then shown at 10, a tile is read a second time; asked for again at 10, it
  // is not, as 10 >= 10.
  if (!first && asked->second >= priority) return;
  asked->second = priority;
  const PictureItem& item = set_.items[row];
  const FsPath file = pictureSourcePath(set_, item);
  const bool ninePatch = isNinePatchName(fromFsName(item.path.name()));
  // data() is const, yet the finished reading must update the tile and emit signals.
  auto* self = const_cast<PictureTileModel*>(this);
  // The path and the shared content are captured by value, so the reading does not depend on set_,
  // which may change meanwhile.
  loader_->run([file, content = item.content, ninePatch] { return readTileThumbnail(file, content, ninePatch); },
               [self, key, generation = generation_](PictureFileRead read) {
                 // The first result for a key removes it from requested_; a second one finds
                 // nothing to erase and is ignored.
                 const bool wanted = self->requested_.erase(key) > 0;
                 if (wanted && generation == self->generation_) {
                   // Looked up by key because rows may have been inserted or removed since the
                   // request.
                   const auto found = std::find_if(self->tiles_.begin(), self->tiles_.end(),
                                                   [key](const Tile& t) { return t.key == key; });
                   if (found != self->tiles_.end()) {
                     found->pixelSize = read.fullSize.isValid() && !read.fullSize.isEmpty() ? read.fullSize : QSize();
                     found->failed = read.overview.isNull();
                     if (!read.overview.isNull()) self->cache_.insert(key, new QImage(read.overview), kThumbnailKiB);
                     const int row = static_cast<int>(found - self->tiles_.begin());
                     emit self->dataChanged(self->index(row), self->index(row));
                   }
                 }
                 if (self->requested_.empty()) emit self->thumbnailsSettled();
               },
               priority);
}

// Behind what the view asks for, as many as the cache holds.
void PictureTileModel::prefetch() {
  // Requesting more than fits would evict thumbnails just made. Rows beyond this are read when the
  // view asks for them.
  const int room = kCacheKiB / kThumbnailKiB;
  for (int row = 0; row < std::min(rowCount(), room); ++row) request(row, 0);
}

}  // namespace quillora
