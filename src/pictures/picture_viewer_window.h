#pragma once
// A picture of the page seen large: fit, 100 % and the wheel to zoom; its
// size, format and file size; for a nine-patch whether its border holds.
#include <QDialog>
#include <QImage>

#include "project/text.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace quillora {

class PictureCanvas;

class PictureViewerWindow : public QDialog {
  Q_OBJECT
 public:
  // bytes: the picture's file as it is now, saved or not. The picture shows
  // once a worker has decoded it.
  PictureViewerWindow(QWidget* parent, const Text& name, ByteBlock bytes);

 private:
  QPushButton* 按钮适应窗口 = nullptr;
  QPushButton* 按钮原始大小 = nullptr;
  QLabel* 标签图片信息 = nullptr;
  QLabel* 标签九宫格 = nullptr;
  QScrollArea* 滚动区图片 = nullptr;
  PictureCanvas* 画布图片 = nullptr;

  void showPicture(const Text& name, const ByteBlock& bytes, const QImage& picture);
};

}  // namespace quillora
