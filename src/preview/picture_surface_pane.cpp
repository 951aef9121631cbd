#include "preview/picture_surface_pane.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "preview/pcx_decoder.h"
#include "preview/picture_format.h"

namespace quillora {

namespace {

const char* qtFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Png: return "png";
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Icon: return "ico";
    case PictureFormat::Cursor: return "cur";
    case PictureFormat::None:
    case PictureFormat::Pcx: break;
  }
  return nullptr;
}

QImage fromPcx(const ByteBlock& bytes) {
  auto decoded = decodePcx(bytes);
  if (!decoded) return {};
  QImage image(decoded->width, decoded->height, QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < decoded->height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    std::copy_n(&decoded->argb[static_cast<std::size_t>(y) * decoded->width], decoded->width, row);
  }
  return image;
}

QImage fromQtReader(const ByteBlock& bytes, const char* format) {
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Dropping the alpha channel keeps each pixel's own colour: nothing lets the
  // background through.
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage decodePicture(const ByteBlock& bytes) {
  const PictureFormat format = sniffPictureFormat(bytes);
  QImage image = format == PictureFormat::Pcx ? fromPcx(bytes)
                 : format == PictureFormat::None ? QImage()
                                                 : fromQtReader(bytes, qtFormatName(format));
  if (image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int PictureSurface::createPicture(int x, int y) {
  const int id = ++lastId_;
  objects_[id] = PictureObject{QPoint(x, y), QImage()};
  update();
  return id;
}

void PictureSurface::destroyPicture(int id) {
  if (objects_.erase(id) > 0) update();
}

void PictureSurface::setPicture(int id, const ByteBlock& bytes) {
  auto found = objects_.find(id);
  if (found == objects_.end()) return;
  found->second.picture = decodePicture(bytes);
  update();
}

bool PictureSurface::hasPicture(int id) const {
  auto found = objects_.find(id);
  return found != objects_.end() && !found->second.picture.isNull();
}

void PictureSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), backgroundColour());
  // Later objects lie above earlier ones.
  for (const auto& [id, object] : objects_)
    if (!object.picture.isNull()) painter.drawImage(object.position, object.picture);
}

void PictureSurface::wheelEvent(QWheelEvent* event) {
  QPoint delta = event->angleDelta();
  // Qt turns the wheel with Alt held into a sideways one; the keys count for nothing here.
  if ((event->modifiers() & Qt::AltModifier) && delta.y() == 0) delta = QPoint(0, delta.x());
  if (delta.y() == 0 && delta.x() != 0) {
    event->ignore();  // a sideways wheel is not this one
    return;
  }
  event->accept();
  emit wheelSteps(delta.y() / 120);
}

}  // namespace quillora
