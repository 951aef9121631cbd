#include "styles/entry_columns_qt.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "styles/entry_list_model_qt.h"

namespace quillora {
namespace {

constexpr int kColumns = EntryListModel::ColumnCount;
// Enough rows to find the widest texts of any real file; more would only cost time.
constexpr int kMeasuredRows = 4000;

// Names give way first; kinds and scopes are short words.
constexpr int kKindAtMost = 120;
constexpr int kScopeAtMost = 110;
constexpr int kValueWanted = 280;  // what the value column asks before names may grow
constexpr int kNameAtLeast = 80;

class ColumnFitter : public QObject {
 public:
  // The rows are measured in the model itself: a search narrows what shows
  // without moving the columns.
  // Each change measures only the rows it touches, so that a step on a long
  // list costs the same as on a short one.
  ColumnFitter(QTableView* list, QAbstractItemModel* model) : QObject(list), list_(list), model_(model) {
    list->viewport()->installEventFilter(this);
    measureAll();
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
      measureAll();
      fit();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
      inserted(first, last);
      fit();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
      removed(first, last);
      fit();
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first, const QModelIndex& last) {
      changed(first.row(), last.row());
      fit();
    });
    connect(list->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
      if (fitting_ || column == EntryListModel::ValueColumn) return;
      user_[static_cast<std::size_t>(column)] = width;  // dragged by the user
      fit();
    });
  }

  void fit() {
    if (fitting_) return;
    fitting_ = true;
    const int room = list_->viewport()->width();
    int widths[kColumns] = {};
    for (int column = 0; column < kColumns; ++column) widths[column] = content(column);
    widths[EntryListModel::KindColumn] = std::min(widths[EntryListModel::KindColumn], kKindAtMost);
    widths[EntryListModel::ScopeColumn] = std::min(widths[EntryListModel::ScopeColumn], kScopeAtMost);
    for (int column = 0; column < kColumns; ++column)
      if (user_[static_cast<std::size_t>(column)] > 0) widths[column] = user_[static_cast<std::size_t>(column)];
    const int kind = widths[EntryListModel::KindColumn], scope = widths[EntryListModel::ScopeColumn];
    const int valueWanted = std::min(widths[EntryListModel::ValueColumn], kValueWanted);
    if (user_[EntryListModel::NameColumn] == 0) {
      const int nameRoom = room - kind - scope - valueWanted;
      widths[EntryListModel::NameColumn] =
          std::clamp(nameRoom, std::min(kNameAtLeast, widths[EntryListModel::NameColumn]), widths[EntryListModel::NameColumn]);
    }
    const int others = widths[EntryListModel::NameColumn] + kind + scope;
    widths[EntryListModel::ValueColumn] = std::max(room - others, header(EntryListModel::ValueColumn));
    for (int column = 0; column < kColumns; ++column)
      if (list_->columnWidth(column) != widths[column]) list_->setColumnWidth(column, widths[column]);
    fitting_ = false;
  }

  std::vector<int> user_ = std::vector<int>(kColumns, 0);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measureAll();
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
      fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  // What one measured row asks of its column: each text's width, and whether
  // its value is drawn with something beside it (-1: not asked yet, as asking
  // may read a picture).
  struct RowWidths {
    std::array<int, kColumns> text{};
    signed char decorated = -1;
  };

  RowWidths measure(int row) {
    const QFontMetrics metrics = list_->fontMetrics();
    RowWidths widths;
    for (int column = 0; column < kColumns; ++column)
      widths.text[static_cast<std::size_t>(column)] =
          advance(metrics, model_->index(row, column).data(Qt::DisplayRole).toString());
    return widths;
  }

  // Shaping every text would cost most of a load: a text of plain ASCII, as
  // names, kinds and most values are, is summed from its characters' advances.
  int advance(const QFontMetrics& metrics, const QString& text) {
    if (!asciiKnown_ || asciiFont_ != list_->font()) {
      asciiFont_ = list_->font();
      asciiKnown_ = true;
      for (int c = 0; c < 128; ++c) ascii_[static_cast<std::size_t>(c)] = metrics.horizontalAdvance(QChar(c));
    }
    int sum = 0;
    for (const QChar c : text) {
      if (c.unicode() >= 128) return metrics.horizontalAdvance(text);
      sum += ascii_[c.unicode()];
    }
    return sum;
  }

  void count(const RowWidths& row, int delta) {
    for (std::size_t column = 0; column < kColumns; ++column) {
      auto& counts = widths_[column];
      const int width = row.text[column];
      if ((counts[width] += delta) == 0) counts.erase(width);
    }
    if (row.decorated == 1) decorated_ += delta;
  }

  void measureAll() {
    rows_.clear();
    for (auto& counts : widths_) counts.clear();
    decorated_ = 0;
    refill();
  }

  // The measured rows are the first ones of the model, up to the bound.
  void refill() {
    const std::size_t wanted = static_cast<std::size_t>(std::min(model_->rowCount(), kMeasuredRows));
    while (rows_.size() < wanted) {
      rows_.push_back(measure(static_cast<int>(rows_.size())));
      count(rows_.back(), 1);
    }
  }

  void inserted(int first, int last) {
    if (first < 0 || static_cast<std::size_t>(first) > rows_.size()) return;
    const int end = std::min(last + 1, first + kMeasuredRows);
    std::vector<RowWidths> added;
    for (int row = first; row < end; ++row) added.push_back(measure(row));
    for (const RowWidths& row : added) count(row, 1);
    rows_.insert(rows_.begin() + first, added.begin(), added.end());
    while (rows_.size() > static_cast<std::size_t>(kMeasuredRows)) {
      count(rows_.back(), -1);
      rows_.pop_back();
    }
  }

  void removed(int first, int last) {
    const std::size_t from = static_cast<std::size_t>(std::max(first, 0));
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(last + 1, 0)), rows_.size());
    if (from < to) {
      for (std::size_t row = from; row < to; ++row) count(rows_[row], -1);
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from), rows_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    refill();  // rows from past the bound move up into it
  }

  void changed(int first, int last) {
    for (int row = std::max(first, 0); row <= last && static_cast<std::size_t>(row) < rows_.size(); ++row) {
      RowWidths& widths = rows_[static_cast<std::size_t>(row)];
      count(widths, -1);
      widths = measure(row);
      count(widths, 1);
    }
  }

  // Asked in order only until one row is found decorated, as few pictures
  // being read as will settle it.
  bool valueDecorated() {
    if (decorated_ > 0) return true;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
      RowWidths& widths = rows_[row];
      if (widths.decorated != -1) continue;
      const QModelIndex index = model_->index(static_cast<int>(row), EntryListModel::ValueColumn);
      const bool decorated = index.data(Qt::DecorationRole).isValid() ||
                             !index.data(EntryListModel::InvalidReasonRole).toString().isEmpty();
      // A thumbnail on its way: this row is asked again when it is back, so
      // that one picture at a time is read for the question.
      if (!decorated && index.data(EntryListModel::ThumbnailPendingRole).toBool()) return false;
      widths.decorated = decorated;
      if (widths.decorated == 1) {
        ++decorated_;
        return true;
      }
    }
    return false;
  }

  int header(int column) const {
    const QString title = model_->headerData(column, Qt::Horizontal).toString();
    // Room for the sort mark a click on the header shows.
    return list_->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 28;
  }

  // The widest text of the column as the view draws it, margins and the
  // value's swatch or thumbnail included.
  int content(int column) {
    const auto& counts = widths_[static_cast<std::size_t>(column)];
    const int widest = counts.empty() ? 0 : counts.rbegin()->first;
    const bool decorated = column == EntryListModel::ValueColumn && valueDecorated();
    const int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) + 8;
    const int decoration = decorated ? EntryListModel::ThumbnailSide + 8 : 0;
    return std::max(header(column), widest + margin + decoration);
  }

  QTableView* list_;
  QAbstractItemModel* model_;
  bool fitting_ = false;
  std::vector<RowWidths> rows_;
  // Per column: how many measured rows have each width, the widest last.
  std::array<std::map<int, int>, kColumns> widths_;
  int decorated_ = 0;  // measured rows known to be decorated
  QFont asciiFont_;
  bool asciiKnown_ = false;
  std::array<int, 128> ascii_{};
};

ColumnFitter* fitterOf(const QTableView* list) {
  for (QObject* child : list->children())
    if (auto* fitter = dynamic_cast<ColumnFitter*>(child)) return fitter;
  return nullptr;
}

}  // namespace

void fitEntryColumnsAlways(QTableView* list, QAbstractItemModel* rows) {
  if (!fitterOf(list)) new ColumnFitter(list, rows);
  fitEntryColumns(list);
}

void fitEntryColumns(QTableView* list) {
  if (ColumnFitter* fitter = fitterOf(list)) fitter->fit();
}

std::vector<int> userEntryColumnWidths(const QTableView* list) {
  const ColumnFitter* fitter = fitterOf(list);
  return fitter ? fitter->user_ : std::vector<int>(kColumns, 0);
}

void setUserEntryColumnWidths(QTableView* list, const std::vector<int>& widths) {
  ColumnFitter* fitter = fitterOf(list);
  if (!fitter) return;
  for (std::size_t column = 0; column < fitter->user_.size(); ++column)
    fitter->user_[column] = column < widths.size() && column != EntryListModel::ValueColumn ? std::max(0, widths[column]) : 0;
  fitter->fit();
}

}  // namespace quillora
