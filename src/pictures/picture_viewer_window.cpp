/*
 * Shows one picture in a window that opens at once and fills in later. The constructor builds the
 * widgets and starts a worker task, which reads the bytes, takes the header and decodes;
 * showPicture then runs with the result and sets both labels and the canvas. The two tasks share
 * one Shown record, written by the first and read by the second. The buttons and the wheel switch
 * the scroll area between stretching the canvas and scrolling over it.
 */
#include "pictures/picture_viewer_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <memory>

#include "pictures/picture_canvas_pane.h"
#include "pictures/picture_tile_model_qt.h"
#include "preview/nine_patch.h"
#include "preview/picture_file_bytes.h"
#include "preview/picture_file_read_qt.h"
#include "preview/picture_format.h"
#include "preview/picture_loader_qt.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"

namespace quillora {

// What the worker hands back: the picture in the form the nine-patch rule
// reads, and what its file says of it.
struct PictureViewerWindow::Shown {
  // Stands until the worker stores its own result.
  PictureReadResult result = PictureReadResult::Undecodable;
  QImage picture;
  PictureHeader header;
  // Size of the unsaved bytes when the source has content, otherwise of the file on disk.
  std::uint64_t fileSize = 0;
};

PictureViewerWindow::PictureViewerWindow(QWidget* parent, const Text& name, PictureSource source) : QDialog(parent) {
  setObjectName(QStringLiteral("PictureViewerWindow"));
  setWindowTitle(toQString(name));
  // Closing deletes the window, so it must be created with new and not used after it closes.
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
  // Made without a parent because setWidget below hands it to the scroll area, which then owns and
  // deletes it.
  画布图片 = new PictureCanvas;
  画布图片->setObjectName(QStringLiteral("画布图片"));
  滚动区图片->setWidget(画布图片);
  // Resizable lets the area stretch the canvas to the viewport, which fitting relies on; the
  // zoomed states turn it off.
  滚动区图片->setWidgetResizable(true);
  滚动区图片->setAlignment(Qt::AlignCenter);

  // Read and decoded on a worker: the window is there at once and shows the
  // picture when it is back.
  auto shown = std::make_shared<Shown>();
  // A child of the window, so it goes when the window goes. Both lambdas hold the shared record,
  // which therefore lives until the later of them is done with it.
  auto* loader = new PictureLoader(this);
  loader->runTask(
      [shown, source = std::move(source)] {
        PictureFileBytes file;
        if (!source.content) file = readPictureFileBytes(source.file);
        // Refers to bytes owned by the source or by file above; both last until the lambda ends,
        // so nothing is copied.
        const ByteBlock& bytes = source.content ? *source.content : file.bytes;
        shown->header = readPictureHeader(bytes);
        shown->fileSize = source.content ? bytes.size() : file.fileSize;
        DecodedPicture decoded = decodePictureBytes(bytes);
        // A missing file yields empty bytes, from which decoding could not tell that the file is
        // gone, so the fault is asked first.
        shown->result = file.fault == PictureFileFault::Missing ? PictureReadResult::Missing : decoded.result;
        // In the form the nine-patch rule reads, made here rather than on the GUI thread.
        if (!decoded.image.isNull()) shown->picture = std::move(decoded.image).convertToFormat(QImage::Format_ARGB32);
      },
      [this, name, shown] { showPicture(name, *shown); });

  connect(按钮适应窗口, &QPushButton::clicked, this, [this] {
    滚动区图片->setWidgetResizable(true);
    画布图片->setFitting();
  });
  connect(按钮原始大小, &QPushButton::clicked, this, [this] {
    // At 100 % the canvas must have its own size; were the area still resizable, it would stretch
    // the canvas instead.
    滚动区图片->setWidgetResizable(false);
    画布图片->setZoom(1);
  });
  // The wheel zooms: the canvas takes its own size, the area scrolls over it.
  connect(画布图片, &PictureCanvas::zoomChanged, this, [this] {
    // The check leaves the area resizable when the signal comes while the canvas is fitting.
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

// Runs once the worker's record is complete. patch stays unset unless the name marks a nine-patch
// and there are pixels to examine, so the canvas can tell an ordinary picture from one with a
// border that was judged.
void PictureViewerWindow::showPicture(const Text& name, const Shown& shown) {
  const QImage& picture = shown.picture;
  std::optional<NinePatch> patch;
  if (isNinePatchName(name) && !picture.isNull()) {
    // The rule counts its stride in pixels, not bytes: a row of 10 pixels takes 40 bytes in
    // ARGB32, giving a stride of 10. The cast holds because the worker converted the picture to
    // that 32-bit form.
    patch = analyseNinePatch(picture.width(), picture.height(), reinterpret_cast<const std::uint32_t*>(picture.constBits()),
                             static_cast<std::size_t>(picture.bytesPerLine() / 4));
    标签九宫格->setText(toQString(patch->state == NinePatchState::Valid ? "九宫格边框有效"_text
                                  : patch->state == NinePatchState::Invalid ? "九宫格边框无效："_text + patch->problem
                                                                             : "九宫格边框缺失："_text + patch->problem));
  } else if (shown.header.compiledNinePatch) {
    // Here the header, not the pixels, says it is a nine-patch, so no edge is examined and patch
    // stays unset.
    标签九宫格->setText(QStringLiteral("已编译的九宫格图片：边框已写入图片数据"));
  }
  // For an ordinary picture neither branch wrote a text, and the empty label gives up its row.
  标签九宫格->setVisible(!标签九宫格->text().isEmpty());
  Text info;
  switch (shown.result) {
    case PictureReadResult::Decoded:
      info = std::to_string(picture.width()) + "×"_text + std::to_string(picture.height()) + " · "_text +
             pictureFormatName(shown.header.format);
      break;
    case PictureReadResult::Missing: info = "图片文件已不存在"_text; break;
    case PictureReadResult::TooLarge: info = "图片过大，无法显示"_text; break;
    case PictureReadResult::Undecodable: info = "无法显示这张图片"_text; break;
  }
  // A missing file has no size to tell; the other outcomes append it even when no picture can be
  // shown.
  if (shown.result != PictureReadResult::Missing) info += " · "_text + fileSizeText(shown.fileSize);
  标签图片信息->setText(toQString(info));
  // Also reached when decoding failed, with a null picture.
  画布图片->setPicture(picture, patch);
}

}  // namespace quillora
