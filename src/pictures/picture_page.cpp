#include "pictures/picture_page.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QUndoStack>

#include "pictures/picture_set.h"
#include "pictures/picture_tile_model_qt.h"
#include "pictures/picture_tile_thumbnail_qt.h"

namespace quillora {
namespace {

// The tiles sort by the role the sort box names, and edits (renaming) reach
// the page as a request rather than a change, so that each can be undone.
class TileProxy : public QSortFilterProxyModel {
 public:
  TileProxy(PicturePage* page) : QSortFilterProxyModel(page), page_(page) {}
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return QSortFilterProxyModel::flags(index) | Qt::ItemIsEditable;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    return QSortFilterProxyModel::data(index, role == Qt::EditRole ? int(PictureTileModel::NameRole) : role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    emit page_->renameRequested(mapToSource(index).row(), value.toString());
    return false;
  }

 private:
  PicturePage* page_;
};

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromUtf8(name));
  return widget;
}

QPushButton* button(QWidget* parent, const char* name, const char* text) {
  return named(new QPushButton(QString::fromUtf8(text), parent), name);
}

}  // namespace

PicturePage::PicturePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("页图片"));
  标签图片组件 = named(new QLabel(QStringLiteral("* 请在“样式编辑”页选择项目"), this), "标签图片组件");
  标签图片组件->setTextFormat(Qt::PlainText);
  编辑框筛选图片 = named(new QLineEdit(this), "编辑框筛选图片");
  编辑框筛选图片->setPlaceholderText(QStringLiteral("筛选"));
  编辑框筛选图片->setClearButtonEnabled(true);
  组合框图片排序 = named(new QComboBox(this), "组合框图片排序");
  组合框图片排序->addItems({QStringLiteral("按名称"), QStringLiteral("按目录"), QStringLiteral("按大小")});
  组合框添加目录 = named(new QComboBox(this), "组合框添加目录");
  组合框添加目录->setToolTip(QStringLiteral("添加的图片放入的目录"));
  for (const char* folder : {"xxhdpi", "xxxhdpi", "xhdpi", "hdpi", "nodpi", "drawable", "nightmode/xxhdpi",
                             "nightmode/xxxhdpi", "nightmode/xhdpi"})
    组合框添加目录->addItem(QString::fromUtf8(folder));
  按钮替换图片 = button(this, "按钮替换图片", "替换");
  按钮添加图片 = button(this, "按钮添加图片", "添加");
  按钮导出图片 = button(this, "按钮导出图片", "导出");
  按钮删除图片 = button(this, "按钮删除图片", "删除");
  按钮重命名图片 = button(this, "按钮重命名图片", "重命名");
  按钮保存图片 = button(this, "按钮保存图片", "保存");
  列表框图片 = named(new QListView(this), "列表框图片");
  标签图片条目 = named(new QLabel(this), "标签图片条目");
  标签图片条目->setTextFormat(Qt::RichText);
  标签图片条目->setWordWrap(true);

  tiles = new PictureTileModel(this);
  shownTiles = new TileProxy(this);
  shownTiles->setSourceModel(tiles);
  shownTiles->setFilterRole(PictureTileModel::NameRole);
  shownTiles->setFilterCaseSensitivity(Qt::CaseInsensitive);
  shownTiles->setSortCaseSensitivity(Qt::CaseInsensitive);
  shownTiles->setSortRole(PictureTileModel::NameRole);
  shownTiles->sort(0);
  列表框图片->setModel(shownTiles);
  列表框图片->setViewMode(QListView::IconMode);
  列表框图片->setResizeMode(QListView::Adjust);
  列表框图片->setMovement(QListView::Static);
  列表框图片->setUniformItemSizes(true);
  列表框图片->setWordWrap(true);
  列表框图片->setIconSize(QSize(kTileThumbnailSide, kTileThumbnailSide));
  列表框图片->setGridSize(QSize(kTileThumbnailSide + 64, kTileThumbnailSide + 52));
  列表框图片->setSelectionMode(QAbstractItemView::SingleSelection);
  列表框图片->setEditTriggers(QAbstractItemView::EditKeyPressed);
  列表框图片->setAcceptDrops(true);
  列表框图片->viewport()->setAcceptDrops(true);
  列表框图片->viewport()->installEventFilter(this);

  undoStack = new QUndoStack(this);
  connect(undoStack, &QUndoStack::indexChanged, this, &PicturePage::unsavedChanged);
  connect(编辑框筛选图片, &QLineEdit::textChanged, shownTiles, &QSortFilterProxyModel::setFilterFixedString);
  connect(组合框图片排序, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    const int roles[] = {PictureTileModel::NameRole, PictureTileModel::FolderRole, PictureTileModel::FileSizeRole};
    shownTiles->setSortRole(roles[std::clamp(index, 0, 2)]);
    shownTiles->sort(0);
  });

  auto* tools = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{按钮替换图片, 按钮添加图片, 组合框添加目录, 按钮导出图片, 按钮删除图片,
                                                    按钮重命名图片, 按钮保存图片})
    tools->addWidget(w);
  tools->addStretch(1);
  auto* find = new QHBoxLayout;
  find->addWidget(编辑框筛选图片, 1);
  find->addWidget(组合框图片排序);
  auto* column = new QVBoxLayout(this);
  column->addWidget(标签图片组件);
  column->addLayout(find);
  column->addLayout(tools);
  column->addWidget(列表框图片, 1);
  column->addWidget(标签图片条目);
}

// The stack clears itself as it goes, and nothing around the page may hear it then.
PicturePage::~PicturePage() { undoStack->blockSignals(true); }

bool PicturePage::hasUnsavedEdits() const { return hasPictureEdits(tiles->pictures()); }

int PicturePage::selectedRow() const {
  const QModelIndexList selected = 列表框图片->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : shownTiles->mapToSource(selected.first()).row();
}

void PicturePage::selectRow(int row) {
  const QModelIndex shown = row < 0 || row >= tiles->rowCount() ? QModelIndex() : shownTiles->mapFromSource(tiles->index(row));
  if (!shown.isValid()) {
    列表框图片->clearSelection();
    return;
  }
  列表框图片->setCurrentIndex(shown);
  列表框图片->scrollTo(shown);
}

bool PicturePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 列表框图片->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls() && !componentFolder.empty()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList files;
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
      if (files.isEmpty() || componentFolder.empty()) return false;
      const QModelIndex at = 列表框图片->indexAt(drop->position().toPoint());
      drop->acceptProposedAction();
      emit filesDropped(at.isValid() ? shownTiles->mapToSource(at).row() : -1, files);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillora
