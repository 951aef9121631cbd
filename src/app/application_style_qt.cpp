/*
 * Wraps the application's current style in a proxy that answers one standard icon with a deferred
 * one and passes other requests on. The deferred icon's engine forwards painting, sizes and
 * pixmaps to the real icon, which it fetches on the first such call and then keeps. A null check
 * or a key lookup does not fetch it.
 */
#include "app/application_style_qt.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>

namespace quillora {

namespace {

// Stands for a standard icon of a style and asks the style for it the first
// time it is drawn or measured.
class DeferredIconEngine : public QIconEngine {
 public:
  DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  // The toolkit's standard icons are pictures it carries: never null.
  bool isNull() override { return false; }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  // The style pointer clears itself when its style is destroyed; the application's current style
  // then serves instead.
  const QIcon& icon() {
    if (!read_) {
      QStyle* style = style_ ? style_.data() : QApplication::style();
      icon_ = style->standardIcon(which_);
      read_ = true;
    }
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon icon_;
  bool read_ = false;
};

class ApplicationStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
    // The engine gets the base style, since asking this proxy would return another deferred icon
    // without end. It stores no option, so calls that carry one go straight on.
    if (which == SP_ToolBarHorizontalExtensionButton && !option)
      return QIcon(new DeferredIconEngine(baseStyle(), which));
    return QProxyStyle::standardIcon(which, option, widget);
  }
};

}  // namespace

// Passing the name makes the proxy create its own base instead of taking ownership of the style in
// use.
QStyle* makeApplicationStyle() { return new ApplicationStyle(QApplication::style()->name()); }

}  // namespace quillora
