#pragma once
// One picture seen large: over a checkerboard, fitted to the widget or at a
// zoom of its own, and for a nine-patch its stretch and padding guides drawn
// from the border (the border itself is not shown).
#include <QImage>
#include <QWidget>
#include <optional>

#include "preview/nine_patch.h"

namespace quillora {

class PictureCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit PictureCanvas(QWidget* parent = nullptr);

  // A nine-patch is given whole; its border becomes the guides.
  void setPicture(const QImage& picture, const std::optional<NinePatch>& ninePatch);
  const QImage& shownPicture() const { return shown_; }

  void setFitting();            // the whole picture in the widget
  void setZoom(double factor);  // 1 is 100 %
  bool fitting() const { return fit_; }
  double zoom() const;          // the scale drawn at now
  QSize sizeHint() const override;

 signals:
  void zoomChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QRect pictureRect() const;
  QImage shown_;
  std::optional<NinePatch> ninePatch_;
  bool fit_ = true;
  double zoom_ = 1;
};

}  // namespace quillora
