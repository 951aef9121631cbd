#pragma once
// The 图片 page: every picture of the component chosen on the style page, as
// tiles with a filter, a sort, and the commands that change them; the changes
// stay on the page until 保存 writes them.
#include <QWidget>

#include "project/paths.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSortFilterProxyModel;
class QUndoStack;

namespace quillora {

class PictureTileModel;

class PicturePage : public QWidget {
  Q_OBJECT
 public:
  explicit PicturePage(QWidget* parent = nullptr);
  ~PicturePage() override;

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

  PictureTileModel* tiles = nullptr;
  QSortFilterProxyModel* shownTiles = nullptr;  // what the view shows: filtered and sorted
  QUndoStack* undoStack = nullptr;

  // The component the tiles are of; empty when none. `stale` while the style
  // page has moved on and the page has not been shown since.
  FsPath componentFolder;
  Text componentName;
  bool stale = false;

  bool hasUnsavedEdits() const;
  int selectedRow() const;  // the tile's row in the model, -1 when none
  void selectRow(int row);

 signals:
  void unsavedChanged();
  // Files dropped on a tile (its model row) or beside the tiles (-1).
  void filesDropped(int row, const QStringList& files);
  void renameRequested(int row, const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillora
