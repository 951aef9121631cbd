#include "pictures/picture_viewer_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <memory>

#include "pictures/picture_canvas_pane.h"
#include "pictures/picture_tile_model_qt.h"
#include "preview/nine_patch.h"
#include "preview/picture_decoder_qt.h"
#include "preview/picture_format.h"
#include "preview/picture_loader_qt.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"

namespace quillora {

PictureViewerWindow::PictureViewerWindow(QWidget* parent, const Text& name, ByteBlock bytes) : QDialog(parent) {
  setObjectName(QStringLiteral("PictureViewerWindow"));
  setWindowTitle(toQString(name));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(640, 560);
  按钮适应窗口 = new QPushButton(QStringLiteral("适应窗口"), this);
  按钮适应窗口->setObjectName(QStringLiteral("按钮适应窗口"));
  按钮原始大小 = new QPushButton(QStringLiteral("100%"), this);
  按钮原始大小->setObjectName(QStringLiteral("按钮原始大小"));
  标签图片信息 = new QLabel(this);
  标签图片信息->setObjectName(QStringLiteral("标签图片信息"));
  标签九宫格 = new QLabel(this);
  标签九宫格->setObjectName(QStringLiteral("标签九宫格"));
  滚动区图片 = new QScrollArea(this);
  滚动区图片->setObjectName(QStringLiteral("滚动区图片"));
  画布图片 = new PictureCanvas;
  画布图片->setObjectName(QStringLiteral("画布图片"));
  滚动区图片->setWidget(画布图片);
  滚动区图片->setWidgetResizable(true);
  滚动区图片->setAlignment(Qt::AlignCenter);

  // Decoded on a worker: the window is there at once and shows the picture
  // when it is back.
  auto shared = std::make_shared<const ByteBlock>(std::move(bytes));
  auto* loader = new PictureLoader(this);
  loader->run(
      [shared] {
        PictureFileRead read;
        read.overview = decodeDrawablePicture(*shared);
        // In the form the nine-patch rule reads, made here rather than on the GUI thread.
        if (!read.overview.isNull()) read.overview = std::move(read.overview).convertToFormat(QImage::Format_ARGB32);
        read.result = read.overview.isNull() ? PictureReadResult::Undecodable : PictureReadResult::Decoded;
        read.fullSize = read.overview.size();
        return read;
      },
      [this, name, shared](PictureFileRead read) { showPicture(name, *shared, read.overview); });

  connect(按钮适应窗口, &QPushButton::clicked, this, [this] {
    滚动区图片->setWidgetResizable(true);
    画布图片->setFitting();
  });
  connect(按钮原始大小, &QPushButton::clicked, this, [this] {
    滚动区图片->setWidgetResizable(false);
    画布图片->setZoom(1);
  });
  // The wheel zooms: the canvas takes its own size, the area scrolls over it.
  connect(画布图片, &PictureCanvas::zoomChanged, this, [this] {
    if (!画布图片->fitting()) 滚动区图片->setWidgetResizable(false);
  });

  auto* tools = new QHBoxLayout;
  tools->addWidget(按钮适应窗口);
  tools->addWidget(按钮原始大小);
  tools->addWidget(标签图片信息, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(tools);
  column->addWidget(标签九宫格);
  column->addWidget(滚动区图片, 1);
}

void PictureViewerWindow::showPicture(const Text& name, const ByteBlock& bytes, const QImage& picture) {
  const PictureHeader header = readPictureHeader(bytes);
  std::optional<NinePatch> patch;
  if (isNinePatchName(name) && !picture.isNull()) {
    patch = analyseNinePatch(picture.width(), picture.height(), reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                             static_cast<std::size_t>(picture.bytesPerLine() / 4));
    标签九宫格->setText(toQString(patch->state == NinePatchState::Valid ? "九宫格边框有效"_text
                                  : patch->state == NinePatchState::Invalid ? "九宫格边框无效："_text + patch->problem
                                                                             : "九宫格边框缺失："_text + patch->problem));
  } else if (header.compiledNinePatch) {
    标签九宫格->setText(QStringLiteral("已编译的九宫格图片：边框已写入图片数据"));
  }
  标签九宫格->setVisible(!标签九宫格->text().isEmpty());
  Text info = picture.isNull() ? "无法显示这张图片"_text
                               : std::to_string(picture.width()) + "×"_text + std::to_string(picture.height()) + " · "_text +
                                     pictureFormatName(header.format);
  info += " · "_text + fileSizeText(bytes.size());
  标签图片信息->setText(toQString(info));
  画布图片->setPicture(picture, patch);
}

}  // namespace quillora
