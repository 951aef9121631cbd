#pragma once
// The 图片 page: every picture of the component chosen on the style page, as
// tiles with a filter, a sort, and the commands that change them; the changes
// stay on the page until 保存 writes them. The page keeps its controls to
// itself: operations call its verbs, and the window's command table listens
// to its signals.
#include <QSize>
#include <QWidget>
#include <map>
#include <vector>

#include "pictures/picture_set.h"
#include "pictures/picture_undo_qt.h"
#include "project/paths.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QUndoStack;

namespace quillora {

class ChosenPictureQueue;
class PictureExports;
class PictureTileModel;

class PicturePage : public QWidget {
  Q_OBJECT
 public:
  explicit PicturePage(QWidget* parent = nullptr);
  ~PicturePage() override;

  // The component's pictures replace the tiles, the undo steps of the one
  // before dropped; an empty folder shows that none is chosen.
  void showPictures(const FsPath& folder, const Text& name, PictureSet set,
                    std::map<Text, std::vector<Text>> naming);
  // The style page moved on while this page was not shown: what it held is
  // dropped, and the next showing reads the component anew.
  void dropPictures();
  // The component the tiles are of; empty when none.
  const FsPath& componentFolder() const { return componentFolder_; }
  const Text& componentName() const { return componentName_; }
  bool stale() const { return stale_; }

  // drawable name -> the entries whose values name it; they may have changed
  // on the style page while the tiles stayed.
  void setNamingEntries(std::map<Text, std::vector<Text>> naming);

  const PictureSet& pictures() const;
  int pictureCount() const;
  const PictureItem& pictureAt(int row) const;
  int rowOfPath(const FsPath& relativePath) const;
  QSize pixelSize(int row) const;  // invalid until its thumbnail is made
  // Applies the change to the tiles, undoable, and selects its tile (none
  // when it removed one).
  void changePictures(PictureChange change, const Text& text);
  // Makes the folder match the tiles; the undo steps no longer match it
  // either way, and the tiles show the files as they now are.
  PictureSaveOutcome savePictures();

  // Where an added picture goes, as the folder box names it.
  Text addFolderLabel() const;
  // Starts typing a new name into the tile; renameRequested tells the name.
  void editName(int row);
  // The tile selected and focused, the filter cleared so that it shows.
  void showTile(int row);

  bool hasUnsavedEdits() const;
  int selectedRow() const;  // the tile's row in the model, -1 when none
  void selectRow(int row);

  // The changes since the component was read; cleared by a save.
  QUndoStack* undoStack = nullptr;
  // Files chosen to replace or add pictures, on their way: each finished in
  // turn, dropped when other pictures are shown.
  ChosenPictureQueue& chosenPictures() { return *chosenPictures_; }
  // Pictures on their way to the files they are exported to.
  PictureExports& exports() { return *exports_; }

 signals:
  void unsavedChanged();
  void undoStateChanged();
  // The buttons and keys; each acts on the selected tile.
  void replaceRequested();
  void addRequested();
  void exportRequested();
  void deleteRequested();
  void nameEditRequested();
  void saveRequested();
  void viewerRequested();
  // Files dropped on a tile (its model row) or beside the tiles (-1).
  void filesDropped(int row, const QStringList& files);
  void renameRequested(int row, const QString& name);
  // A link below the tiles: an entry that names the selected picture.
  void entryLinkActivated(const Text& entryName);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wireControls();
  void showEntriesOfSelection();

  QLabel* 标签图片组件 = nullptr;
  QLineEdit* 编辑框筛选图片 = nullptr;
  QComboBox* 组合框图片排序 = nullptr;  // 名称, 目录, 大小
  QComboBox* 组合框添加目录 = nullptr;  // where an added picture goes; xxhdpi first
  QPushButton* 按钮替换图片 = nullptr;
  QPushButton* 按钮添加图片 = nullptr;
  QPushButton* 按钮导出图片 = nullptr;
  QPushButton* 按钮删除图片 = nullptr;
  QPushButton* 按钮重命名图片 = nullptr;
  QPushButton* 按钮保存图片 = nullptr;
  QListView* 列表框图片 = nullptr;
  QLabel* 标签图片条目 = nullptr;  // the entries that name the selected picture, as links

  PictureTileModel* tiles_ = nullptr;
  ChosenPictureQueue* chosenPictures_ = nullptr;
  PictureExports* exports_ = nullptr;
  QSortFilterProxyModel* shownTiles_ = nullptr;  // what the view shows: filtered and sorted
  FsPath componentFolder_;
  Text componentName_;
  bool stale_ = false;
};

}  // namespace quillora
