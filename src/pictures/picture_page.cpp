/*
 * Shows a component's pictures as tiles and turns what the user does into signals; the commands
 * behind them come back through changePictures(), which puts each edit on the undo stack. Two
 * models are chained: tiles_ holds the pictures, and shownTiles_ sorts and filters them for the
 * view. Rows in signals and public methods are rows of tiles_, so whatever comes from or goes to
 * the view is mapped between the two. showPictures() and dropPictures() replace the whole set and
 * first clear the undo stack and the queue of chosen files, which belong to the old one.
 */
#include "pictures/picture_page.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QUndoStack>
#include <algorithm>

#include "pictures/chosen_picture_queue_qt.h"
#include "pictures/picture_exports_qt.h"
#include "pictures/picture_set.h"
#include "pictures/picture_tile_model_qt.h"
#include "pictures/picture_tile_thumbnail_qt.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"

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
  // The editor asks for EditRole and is given the name, so typing starts from the present one.
  QVariant data(const QModelIndex& index, int role) const override {
    return QSortFilterProxyModel::data(index, role == Qt::EditRole ? int(PictureTileModel::NameRole) : role);
  }
  // Returns false even for a new name, since nothing has changed yet: the request goes out with
  // the model's row, and the tile changes once the rename is accepted and pushed as a change.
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
  // Component names are shown as they are, even if they contain something that looks like markup.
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
  // Rich text, because the entries are shown as links; showEntriesOfSelection() escapes their
  // names for this.
  标签图片条目->setTextFormat(Qt::RichText);
  标签图片条目->setWordWrap(true);

  tiles_ = new PictureTileModel(this);
  shownTiles_ = new TileProxy(this);
  shownTiles_->setSourceModel(tiles_);
  shownTiles_->setFilterRole(PictureTileModel::NameRole);
  shownTiles_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  shownTiles_->setSortCaseSensitivity(Qt::CaseInsensitive);
  shownTiles_->setSortRole(PictureTileModel::NameRole);
  // Setting a sort role does not sort by itself; the proxy keeps the source order until sort()
  // names a column.
  shownTiles_->sort(0);
  列表框图片->setModel(shownTiles_);
  列表框图片->setViewMode(QListView::IconMode);
  列表框图片->setResizeMode(QListView::Adjust);
  列表框图片->setMovement(QListView::Static);
  列表框图片->setUniformItemSizes(true);
  列表框图片->setWordWrap(true);
  列表框图片->setIconSize(QSize(kTileThumbnailSide, kTileThumbnailSide));
  列表框图片->setGridSize(QSize(kTileThumbnailSide + 64, kTileThumbnailSide + 52));
  列表框图片->setSelectionMode(QAbstractItemView::SingleSelection);
  // Leaves out the double click as a way to edit, as that opens the viewer.
  列表框图片->setEditTriggers(QAbstractItemView::EditKeyPressed);
  列表框图片->setAcceptDrops(true);
  列表框图片->viewport()->setAcceptDrops(true);
  // Drag and drop events reach the viewport and not the list itself, so the filter has to sit
  // there.
  列表框图片->viewport()->installEventFilter(this);

  undoStack = new QUndoStack(this);
  chosenPictures_ = new ChosenPictureQueue(this);
  exports_ = new PictureExports(this);
  // Must come after setModel(), which gives the view the selection model that is connected to, and
  // after the undo stack is made.
  wireControls();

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

void PicturePage::wireControls() {
  connect(undoStack, &QUndoStack::indexChanged, this, &PicturePage::unsavedChanged);
  connect(undoStack, &QUndoStack::canUndoChanged, this, &PicturePage::undoStateChanged);
  connect(undoStack, &QUndoStack::canRedoChanged, this, &PicturePage::undoStateChanged);
  connect(编辑框筛选图片, &QLineEdit::textChanged, shownTiles_, &QSortFilterProxyModel::setFilterFixedString);
  connect(组合框图片排序, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
    // In the order of the sort box's items. The clamp also covers the -1 that the box reports when
    // it has no current item.
    const int roles[] = {PictureTileModel::NameRole, PictureTileModel::FolderRole, PictureTileModel::FileSizeRole};
    shownTiles_->setSortRole(roles[std::clamp(index, 0, 2)]);
    shownTiles_->sort(0);
  });
  connect(按钮替换图片, &QPushButton::clicked, this, &PicturePage::replaceRequested);
  connect(按钮添加图片, &QPushButton::clicked, this, &PicturePage::addRequested);
  connect(按钮导出图片, &QPushButton::clicked, this, &PicturePage::exportRequested);
  connect(按钮删除图片, &QPushButton::clicked, this, &PicturePage::deleteRequested);
  connect(按钮重命名图片, &QPushButton::clicked, this, &PicturePage::nameEditRequested);
  connect(按钮保存图片, &QPushButton::clicked, this, &PicturePage::saveRequested);
  connect(列表框图片->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { showEntriesOfSelection(); });
  // Undoes the hex form in which showEntriesOfSelection() writes the entry's name into the link.
  connect(标签图片条目, &QLabel::linkActivated, this,
          [this](const QString& link) { emit entryLinkActivated(QByteArray::fromHex(link.toLatin1()).toStdString()); });
  onDoubleClick(列表框图片->viewport(), [this] { emit viewerRequested(); });
  onKeys(列表框图片, {Qt::Key_Return, Qt::Key_Enter}, [this] { emit viewerRequested(); });
  onKeys(列表框图片, {Qt::Key_Delete}, [this] { emit deleteRequested(); });
}

void PicturePage::showPictures(const FsPath& folder, const Text& name, PictureSet set,
                               std::map<Text, std::vector<Text>> naming) {
  stale_ = false;
  // The old steps refer to rows of the old set, so they go before the new one is loaded.
  undoStack->clear();
  chosenPictures_->clear();
  componentFolder_ = folder;
  componentName_ = name;
  tiles_->load(std::move(set));
  // After load(), so that the names are matched with the new pictures; the label below likewise
  // counts the new rows.
  tiles_->setNamingEntries(std::move(naming));
  标签图片组件->setText(toQString(folder.empty() ? "* 请在“样式编辑”页选择项目"_text
                                                 : "* 图片："_text + name + "（"_text +
                                                       std::to_string(tiles_->rowCount()) + " 张）"_text));
  showEntriesOfSelection();
  // Given here as well, because any signal from clearing the stack came while the old pictures
  // were still held.
  emit unsavedChanged();
}

void PicturePage::dropPictures() {
  undoStack->clear();
  chosenPictures_->clear();
  tiles_->load(PictureSet{});
  // With no folder the page refuses drops, and adding ends in a warning, until showPictures() sets
  // a folder again.
  componentFolder_ = FsPath();
  stale_ = true;
  emit unsavedChanged();
}

void PicturePage::setNamingEntries(std::map<Text, std::vector<Text>> naming) {
  tiles_->setNamingEntries(std::move(naming));
  showEntriesOfSelection();
}

// Lists the entries that use the selected picture, each as a link; with nothing selected the label
// is emptied.
void PicturePage::showEntriesOfSelection() {
  const int row = selectedRow();
  const std::vector<Text> entries = row < 0 ? std::vector<Text>{} : tiles_->entriesNaming(row);
  QString text;
  for (const Text& entry : entries) {
    const QString name = toQString(entry).toHtmlEscaped();
    // The name goes into the link as the hex of its bytes, so quotes or other special characters
    // cannot break the attribute: "ab" is written as "6162".
    text += (text.isEmpty() ? QStringLiteral("引用它的条目：") : QStringLiteral("、")) +
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(QString::fromLatin1(QByteArray::fromStdString(entry).toHex()), name);
  }
  标签图片条目->setText(text);
}

const PictureSet& PicturePage::pictures() const { return tiles_->pictures(); }
int PicturePage::pictureCount() const { return tiles_->rowCount(); }
// A reference into the model; commands that go on to change the set copy the item first.
const PictureItem& PicturePage::pictureAt(int row) const { return tiles_->item(row); }
int PicturePage::rowOfPath(const FsPath& relativePath) const { return tiles_->rowOfPath(relativePath); }
QSize PicturePage::pixelSize(int row) const { return tiles_->pixelSize(row); }

void PicturePage::changePictures(PictureChange change, const Text& text) {
  // Row and kind are read before the change is moved away. An added picture's row is the old
  // count, which is valid once the change is pushed, so the new tile gets selected; after a
  // deletion nothing is.
  const int row = change.row;
  const bool removed = !change.after;
  pushPictureChange(undoStack, tiles_, std::move(change), toQString(text));
  selectRow(removed ? -1 : row);
}

PictureSaveOutcome PicturePage::savePictures() {
  const PictureSaveOutcome outcome = savePictureSet(tiles_->picturesForSaving());
  // The history ends at a save, so undo cannot go back past it.
  undoStack->clear();
  tiles_->pictureSetSaved();
  emit unsavedChanged();
  return outcome;
}

Text PicturePage::addFolderLabel() const { return fromQString(组合框添加目录->currentText()); }

void PicturePage::editName(int row) { 列表框图片->edit(shownTiles_->mapFromSource(tiles_->index(row))); }

void PicturePage::showTile(int row) {
  // The filter goes first: a tile it hides has no place in the view, and selectRow() would then
  // clear the selection instead.
  编辑框筛选图片->clear();
  selectRow(row);
  列表框图片->setFocus();
}

bool PicturePage::hasUnsavedEdits() const { return hasPictureEdits(tiles_->pictures()); }

int PicturePage::selectedRow() const {
  const QModelIndexList selected = 列表框图片->selectionModel()->selectedIndexes();
  // The view's index belongs to the sorted and filtered model, so its row must be mapped back
  // before it means a picture.
  return selected.isEmpty() ? -1 : shownTiles_->mapToSource(selected.first()).row();
}

void PicturePage::selectRow(int row) {
  const QModelIndex shown =
      row < 0 || row >= tiles_->rowCount() ? QModelIndex() : shownTiles_->mapFromSource(tiles_->index(row));
  // Covers -1, a row past the end and a tile hidden by the filter alike.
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
      // Drag enter and drag move events both derive from QDropEvent, so one cast serves them. Both
      // are accepted here, since the list's own handling of a move could refuse the files again.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls() && !componentFolder_.empty()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList files;
      for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
      // Nothing usable, such as a web link, or no component: the event goes on to the view.
      if (files.isEmpty() || componentFolder_.empty()) return false;
      const QModelIndex at = 列表框图片->indexAt(drop->position().toPoint());
      drop->acceptProposedAction();
      // Row -1 means beside the tiles, which takeDroppedPictures() reads as adding each file
      // instead of replacing one.
      emit filesDropped(at.isValid() ? shownTiles_->mapToSource(at).row() : -1, files);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillora
