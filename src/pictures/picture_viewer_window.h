#pragma once
// A picture of the page seen large: fit, 100 % and the wheel to zoom; its
// size, format and file size; for a nine-patch whether its border holds.
#include <QDialog>
#include <QImage>

#include "pictures/picture_set.h"
#include "preview/picture_format.h"
#include "project/text.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillora {

class PictureCanvas;

class PictureViewerWindow : public QDialog {
  Q_OBJECT
 public:
  // source: the picture as it is now, saved or not. The picture shows once a
  // worker has read and decoded it.
  PictureViewerWindow(QWidget* parent, const Text& name, PictureSource source);

 private:
  QPushButton* 按钮适应窗口 = nullptr;
  QPushButton* 按钮原始大小 = nullptr;
  QLabel* 标签图片信息 = nullptr;
  QLabel* 标签九宫格 = nullptr;
  QScrollArea* 滚动区图片 = nullptr;
  PictureCanvas* 画布图片 = nullptr;

  struct Shown;
  void showPicture(const Text& name, const Shown& shown);
};

}  // namespace quillora
