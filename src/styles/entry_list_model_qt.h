#pragma once
// The rows of the entry list: whole StyleEntry values in file order, shown as
// four columns. The model never reorders them; a sorting or filtering proxy may
// sit between it and the view, and row numbers here are always file rows.
#include <QAbstractTableModel>
#include <QByteArray>
#include <QCache>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <map>
#include <memory>
#include <vector>

#include "project/paths.h"

#include "styles/entry_rows.h"
#include "styles/style_values.h"

namespace quillora {

class PictureLoader;

class EntryListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { NameColumn, KindColumn, ValueColumn, ScopeColumn, ColumnCount };
  static const Text& columnText(const StyleEntry& entry, int column);
  // A cell's own bytes (QByteArray), which read back exactly even where they are
  // no valid character.
  static constexpr int TextBytesRole = Qt::UserRole;
  // The value column of a row of kind color whose value is a colour holds it
  // (QColor) as its decoration; the view draws it as a swatch.
  static constexpr int SwatchRole = Qt::DecorationRole;
  // A drawable value that names a picture of the component holds its
  // thumbnail (QPixmap) as its decoration. The first time it is asked for, it
  // is read on a worker and the cell has none until it is back.
  static constexpr int ThumbnailRole = Qt::DecorationRole;
  static constexpr int ThumbnailSide = 16;
  // Why a value does not suit its kind (QString), nothing when it does.
  static constexpr int InvalidReasonRole = Qt::UserRole + 1;
  // True (bool) while the value's thumbnail is being read.
  static constexpr int ThumbnailPendingRole = Qt::UserRole + 2;

  explicit EntryListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

  // A copy, in file order.
  std::vector<StyleEntry> entries() const;
  // Every row in file order, without looking each one up.
  template <typename Visit>
  void forEachEntry(Visit&& visit) const { entries_.forEach(std::forward<Visit>(visit)); }
  // Stays valid while the row does, whatever else comes and goes or changes.
  const StyleEntry& entry(int row) const { return entries_.at(row); }
  // The folders whose pictures drawable values name, looked in first to last;
  // empty: none. Set before the rows of that file, which forget every thumbnail read.
  void setPictureFolders(std::vector<FsPath> folders) { pictureFolders_ = std::move(folders); }
  void replaceEntries(std::vector<StyleEntry> entries);
  void insertEntry(int row, StyleEntry entry);
  // The whole row, whatever it carries.
  void setEntry(int row, StyleEntry entry);
  // Changes the four texts only: whatever else the row carries stays.
  void setName(int row, const Text& name);
  void setKindValueScope(int row, const Text& kind, const Text& value, const Text& scope);
  // The first row whose name equals the text without regard to letter case, -1 when none.
  int findByName(const Text& name) const;

  // Thumbnails asked for and not back yet.
  int thumbnailsPending() const { return static_cast<int>(waiting_.size()); }
  // The most thumbnails kept; those of values shown longest ago go first.
  static constexpr int kThumbnailsKept = 16384;

 private:
  void rowChanged(int row, int firstColumn, int lastColumn);

  QPixmap thumbnail(const Text& value, const QModelIndex& cell) const;
  void thumbnailRead(const QByteArray& value, const QImage& thumbnail);

  // Adding or removing a row anywhere costs O(log n), so undoing a step
  // stays cheap however long the list.
  EntryRows entries_;
  std::vector<FsPath> pictureFolders_;
  PictureLoader* loader_ = nullptr;
  // By value: each picture is read once per component load, when first shown
  // (again only once the bound has pushed it out); a null pixmap stands for a
  // value that names no picture that decodes.
  mutable QCache<QByteArray, QPixmap> thumbnails_;
  // Value -> the cells that asked for it while it was read.
  mutable std::map<QByteArray, std::vector<QPersistentModelIndex>> waiting_;
  int generation_ = 0;
};

}  // namespace quillora
