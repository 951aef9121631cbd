#pragma once
// The tiles of the picture page: one row per picture of the component, the
// page's only store of them between saves. Thumbnails are made on workers
// the first time a tile is shown, and the rest of the component's are made
// behind them, into a cache of bounded size.
#include <QAbstractListModel>
#include <QCache>
#include <QImage>
#include <map>

#include "pictures/picture_set.h"

namespace quillora {

class PictureLoader;

class PictureTileModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { NameRole = Qt::UserRole + 1, FolderRole, FileSizeRole, PathRole, PixelSizeRole, NamedRole };

  explicit PictureTileModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // A new component: every tile and thumbnail of the one before is dropped.
  void load(PictureSet set);
  const PictureSet& pictures() const { return set_; }
  PictureSet& picturesForSaving() { return set_; }
  void pictureSetSaved();  // the set was saved: tiles show the files as they are now
  const PictureItem& item(int row) const { return set_.items[row]; }
  QSize pixelSize(int row) const;

  void insertItem(int row, const PictureItem& item);
  void removeItem(int row);
  void setItem(int row, const PictureItem& item);
  int rowOfPath(const FsPath& relativePath) const;

  // drawable name -> the entries whose values name it
  void setNamingEntries(std::map<Text, std::vector<Text>> naming);
  std::vector<Text> entriesNaming(int row) const;

  bool hasThumbnail(int row) const { return cache_.contains(tiles_[row].key); }
  // Thumbnails asked for and not back yet, and the cache's bound in KiB.
  int thumbnailsPending() const;
  static constexpr int kCacheKiB = 64 * 1024;

 signals:
  void thumbnailsSettled();  // every thumbnail asked for is back

 private:
  struct Tile {
    quint64 key = 0;  // names this content in the cache
    QSize pixelSize;  // from the thumbnail's reading; invalid until then
    bool failed = false;
    QString name, folder;  // shown, and compared by every sort and filter: made once
  };
  Tile tileFor(const PictureItem& item);
  QImage thumbnail(int row) const;
  void request(int row, int priority) const;
  void prefetch();
  quint64 newKey() { return ++lastKey_; }

  PictureSet set_;
  std::vector<Tile> tiles_;
  std::map<Text, std::vector<Text>> naming_;
  PictureLoader* loader_ = nullptr;
  mutable QCache<quint64, QImage> cache_;
  mutable std::map<quint64, int> requested_;  // key -> the highest priority it was asked at
  quint64 lastKey_ = 0;
  int generation_ = 0;
};

Text fileSizeText(std::uint64_t bytes);

}  // namespace quillora
