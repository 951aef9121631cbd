/*
 * Holds the entries as a four-column table and answers the view's roles from them: texts, the
 * swatch or thumbnail of a value, and why a value is invalid. The methods that change entries pair
 * each change with Qt's signals, so that a proxy such as EntryFilterModel can follow. Thumbnails
 * are read in the background: data() asks thumbnail(), which queues the cell and starts a read,
 * and thumbnailRead() stores the result and tells the waiting cells. replaceEntries() makes reads
 * still under way stale.
 */
#include "styles/entry_list_model_qt.h"

#include <QColor>
#include <algorithm>

#include "preview/picture_loader_qt.h"
#include "shell/qt_text_qt.h"
#include "styles/colour_value.h"
#include "styles/drawable_picture.h"
#include "styles/drawable_thumbnail_qt.h"
#include "styles/style_value_check.h"
#include "styles/style_value_kinds.h"

namespace quillora {
namespace {

Qt::Alignment columnAlignment(int column) {
  return column == EntryListModel::NameColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
}

bool isAscii(const Text& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Steps byte by byte without regard for two-byte characters, so both texts have to be plain ASCII,
// as findByName() checks first.
bool equalIgnoringAsciiCase(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

EntryListModel::EntryListModel(QObject* parent) : QAbstractTableModel(parent), loader_(new PictureLoader(this)) {
  // Each picture is inserted at the default cost of 1, so the limit counts pictures.
  thumbnails_.setMaxCost(kThumbnailsKept);
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : entries_.size();
}

int EntryListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Texts are converted as the view asks for them: only the rows on screen cost
// anything, however long the list.
QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  const StyleEntry& row = entry(index.row());
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      return toQString(columnText(row, column));
    case TextBytesRole: {
      const Text& text = columnText(row, column);
      return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    case Qt::TextAlignmentRole:
      return int(columnAlignment(column));
    // Yields a pixmap for thumbnail kinds and a colour for swatch kinds, and an empty variant when
    // the picture is not there yet or the value does not parse.
    case SwatchRole: {
      if (column != ValueColumn) return QVariant();
      const StyleValueKind* kind = findStyleValueKind(textLower(row.kind));
      if (!kind) return QVariant();
      if (kind->picture == ValuePicture::Thumbnail) {
        const QPixmap picture = thumbnail(row.value, index);
        return picture.isNull() ? QVariant() : QVariant(picture);
      }
      if (kind->picture != ValuePicture::Swatch) return QVariant();
      const std::optional<std::uint32_t> colour = parseColourValue(row.value);
      return colour ? QVariant(QColor::fromRgba(*colour)) : QVariant();
    }
    case ThumbnailPendingRole: {
      if (column != ValueColumn || pictureFolders_.empty()) return false;
      return waiting_.count(QByteArray(row.value.data(), static_cast<qsizetype>(row.value.size()))) > 0;
    }
    case InvalidReasonRole: {
      if (column != ValueColumn) return QVariant();
      const std::optional<Text> reason = checkStyleValue(row.kind, row.value);
      return reason ? QVariant(toQString(*reason)) : QVariant();
    }
    default:
      return QVariant();
  }
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return QVariant();
  static const char* const titles[ColumnCount] = {"条目名称", "类型", "值", "作用范围"};
  if (role == Qt::DisplayRole) return QString::fromUtf8(titles[section]);
  if (role == Qt::TextAlignmentRole) return int(columnAlignment(section));
  return QVariant();
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool EntryListModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
  // Qt takes the last row inclusively: row 3 and count 2 announce 3 to 4. The rows are still held
  // at this point, which EntryFilterModel needs to hide them first.
  beginRemoveRows(QModelIndex(), row, row + count - 1);
  entries_.erase(row, count);
  endRemoveRows();
  return true;
}

// Returns without waiting for a read: a known picture from the cache, otherwise an empty pixmap
// while the cell is queued.
QPixmap EntryListModel::thumbnail(const Text& value, const QModelIndex& cell) const {
  if (pictureFolders_.empty() || !mayNameDrawablePicture(value)) return {};
  const QByteArray key(value.data(), static_cast<qsizetype>(value.size()));
  // A read that gave no picture is cached as an empty pixmap, so it counts as known and is not
  // repeated at each repaint.
  if (const QPixmap* known = thumbnails_.object(key)) return *known;
  auto [waiting, first] = waiting_.try_emplace(key);
  // The view may ask again for the same cell before the read is done; it is queued once.
  if (std::find(waiting->second.begin(), waiting->second.end(), cell) == waiting->second.end())
    waiting->second.emplace_back(cell);
  // Only the first cell to want a value starts a read; later cells with that value share it.
  if (!first) return {};
  auto* self = const_cast<EntryListModel*>(this);
  // The job gets copies of the folders and the value, so it does not reach into the model while
  // entries change.
  loader_->run([folders = pictureFolders_, value] { return readDrawableThumbnail(folders, value, ThumbnailSide); },
               [self, key, generation = generation_](PictureFileRead read) {
                 if (generation == self->generation_) self->thumbnailRead(key, read.overview);
               });
  return {};
}

// Back on the GUI thread, which only makes the pixmap and tells the cells.
void EntryListModel::thumbnailRead(const QByteArray& value, const QImage& thumbnail) {
  thumbnails_.insert(value, new QPixmap(thumbnail.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail)));
  const auto waiting = waiting_.find(value);
  if (waiting == waiting_.end()) return;
  // Taken out of waiting_ before any signal, so that a slot calling data() finds the value settled
  // and cannot disturb the list being walked.
  const std::vector<QPersistentModelIndex> cells = std::move(waiting->second);
  waiting_.erase(waiting);
  // Persistent indexes follow rows that shifted and turn invalid for rows removed meanwhile.
  for (const QPersistentModelIndex& cell : cells)
    if (cell.isValid()) emit dataChanged(cell, cell, {ThumbnailRole});
}

std::vector<StyleEntry> EntryListModel::entries() const {
  std::vector<StyleEntry> copy;
  copy.reserve(static_cast<std::size_t>(entries_.size()));
  entries_.forEach([&copy](const StyleEntry& e) { copy.push_back(e); });
  return copy;
}

void EntryListModel::replaceEntries(std::vector<StyleEntry> entries) {
  beginResetModel();
  // Thumbnails still on their way belong to the rows before.
  ++generation_;
  thumbnails_.clear();
  waiting_.clear();
  entries_.assign(std::move(entries));
  endResetModel();
}

void EntryListModel::insertEntry(int row, StyleEntry entry) {
  beginInsertRows(QModelIndex(), row, row);
  entries_.insert(row, std::move(entry));
  endInsertRows();
}

void EntryListModel::setEntry(int row, StyleEntry entry) {
  entries_.at(row) = std::move(entry);
  rowChanged(row, NameColumn, ScopeColumn);
}

void EntryListModel::setName(int row, const Text& name) {
  entries_.at(row).name = name;
  rowChanged(row, NameColumn, NameColumn);
}

void EntryListModel::setKindValueScope(int row, const Text& kind, const Text& value, const Text& scope) {
  // All three texts are in place before the one signal, so a sorted view moves the row at most
  // once.
  StyleEntry& changed = entries_.at(row);
  changed.kind = kind;
  changed.value = value;
  changed.scope = scope;
  rowChanged(row, KindColumn, ScopeColumn);
}

int EntryListModel::findByName(const Text& name) const {
  // Letter case as the toolkit folds it; names that are plain ASCII on both
  // sides, nearly all of them, are compared without converting anything.
  const bool asciiName = isAscii(name);
  const QString wanted = toQString(name);
  int row = 0, found = -1;
  entries_.forEach([&](const StyleEntry& e) {
    // The walk goes on after a match, so this test keeps the first one.
    if (found != -1) return;
    const Text& rowName = e.name;
    const bool same = asciiName && isAscii(rowName) ? equalIgnoringAsciiCase(rowName, name)
                                                    : toQString(rowName).compare(wanted, Qt::CaseInsensitive) == 0;
    if (same) found = row;
    ++row;
  });
  return found;
}

void EntryListModel::rowChanged(int row, int firstColumn, int lastColumn) {
  // Names no roles, which Qt takes as all of them; EntryFilterModel therefore treats it as a text
  // change and may move the row or bring it into sight.
  emit dataChanged(index(row, firstColumn), index(row, lastColumn));
}

// Returns a reference into the entry, not a copy, so it lasts no longer than the entry does; a
// column other than the first three gives the scope.
const Text& EntryListModel::columnText(const StyleEntry& entry, int column) {
  switch (column) {
    case NameColumn: return entry.name;
    case KindColumn: return entry.kind;
    case ValueColumn: return entry.value;
    default: return entry.scope;
  }
}

}  // namespace quillora
