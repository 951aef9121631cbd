#include "styles/entry_columns_qt.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <array>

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
  ColumnFitter(QTableView* list, QAbstractItemModel* model) : QObject(list), list_(list), model_(model) {
    list->viewport()->installEventFilter(this);
    // The widest texts are measured once per load and then only where rows
    // change, so resizing, typing a search or undoing a step costs no pass
    // over the list. A removed row may leave its column as wide until the next load.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
      stale_ = true;
      fit();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
      measure(first, last);
      fit();
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ColumnFitter::fit);
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
      measure(from.row(), to.row());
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
    if (stale_) {
      widest_.fill(0);
      decorated_ = false;
      stale_ = false;
      measure(0, model_->rowCount() - 1);
    }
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
    if (event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
  }

 private:
  int header(int column) const {
    const QString title = model_->headerData(column, Qt::Horizontal).toString();
    // Room for the sort mark a click on the header shows.
    return list_->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 28;
  }

  // Takes the rows' texts into the widest seen so far; no more rows than
  // enough to find the widest texts of any real file.
  void measure(int first, int last) {
    if (stale_ || first < 0) return;
    last = std::min(last, first + kMeasuredRows - 1);
    const QFontMetrics metrics = list_->fontMetrics();
    for (int row = first; row <= last; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const QModelIndex index = model_->index(row, column);
        auto& widest = widest_[static_cast<std::size_t>(column)];
        widest = std::max(widest, advance(metrics, index.data(Qt::DisplayRole).toString()));
        if (column == EntryListModel::ValueColumn && !decorated_)
          decorated_ = index.data(Qt::DecorationRole).isValid() ||
                       !index.data(EntryListModel::InvalidReasonRole).toString().isEmpty();
      }
    }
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

  // The widest text of the column as the view draws it, margins and the
  // value's swatch or thumbnail included.
  int content(int column) const {
    const int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) + 8;
    const int decoration = column == EntryListModel::ValueColumn && decorated_ ? EntryListModel::ThumbnailSide + 8 : 0;
    return std::max(header(column), widest_[static_cast<std::size_t>(column)] + margin + decoration);
  }

  QTableView* list_;
  QAbstractItemModel* model_;
  bool fitting_ = false;
  bool stale_ = true;  // nothing measured since the last load
  std::array<int, kColumns> widest_{};
  QFont asciiFont_;
  bool asciiKnown_ = false;
  std::array<int, 128> ascii_{};
  bool decorated_ = false;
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
