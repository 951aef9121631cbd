#include "styles/entry_value_tools_commands.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

#include "app/main_window.h"
#include "preview/checkerboard_qt.h"
#include "preview/picture_loader_qt.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "styles/colour_value.h"
#include "styles/drawable_thumbnail_qt.h"
#include "styles/entry_window.h"
#include "styles/picked_colour_text.h"
#include "styles/style_page.h"
#include "styles/style_value_check.h"
#include "styles/style_value_kinds.h"

namespace quillora {
namespace {

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

Text kindOf(const EntryWindow& dialog) { return textLower(fromQString(dialog.组合框条目类型->currentText())); }

// What the kind shows beside its value.
ValuePicture pictureOf(const Text& kind) {
  const StyleValueKind* found = findStyleValueKind(kind);
  return found ? found->picture : ValuePicture::None;
}
Text valueOf(const EntryWindow& dialog) { return fromQString(dialog.编辑框条目值->text()); }

// The value's colour over a checkerboard, so that its alpha shows; a value
// that is no colour shows the board alone.
QIcon swatchIcon(std::optional<std::uint32_t> colour) {
  QPixmap pixmap(14, 14);
  QPainter painter(&pixmap);
  paintCheckerboard(painter, pixmap.rect(), 7);
  if (colour) painter.fillRect(0, 0, 14, 14, QColor::fromRgba(*colour));
  painter.setPen(QColor(0x40, 0x40, 0x40));
  painter.drawRect(0, 0, 13, 13);
  return QIcon(pixmap);
}

void showWarning(EntryWindow& dialog, const Text& kind, const Text& value) {
  QLabel* line = dialog.标签值警告;
  // An empty value is the OK button's own check, with its own message.
  const std::optional<Text> reason = value.empty() ? std::nullopt : checkStyleValue(kind, value);
  if (!reason) {
    line->clear();
    line->setToolTip(QString());
    line->hide();
    makeRoomForValueHint(dialog);
    return;
  }
  const QString text = toQString(*reason);
  line->setText(text);
  line->setToolTip(text);
  line->show();
  makeRoomForValueHint(dialog);
}

void hidePicture(QLabel* label) {
  label->clear();
  label->hide();
}

// The picture is read on a worker; the dialog shows it when it comes back,
// unless the kind or value has changed meanwhile (a later reading then follows).
void showPicture(EntryWindow& dialog, const Text& kind, const Text& value) {
  QLabel* label = dialog.标签图片;
  if (pictureOf(kind) != ValuePicture::Thumbnail) {
    hidePicture(label);
    return;
  }
  auto* loader = dialog.findChild<PictureLoader*>(QString(), Qt::FindDirectChildrenOnly);
  if (!loader) loader = new PictureLoader(&dialog);
  loader->run([folders = selectedPictureFolders(dialog.owner), value, side = label->width()] {
                return readDrawableThumbnail(folders, value, side);
              },
              [&dialog, kind, value](PictureFileRead read) {
                if (kindOf(dialog) != kind || valueOf(dialog) != value) return;
                QLabel* shown = dialog.标签图片;
                if (read.overview.isNull()) {
                  hidePicture(shown);
                  return;
                }
                shown->setPixmap(onCheckerboard(QPixmap::fromImage(read.overview)));
                shown->setToolTip(QStringLiteral("%1 × %2").arg(read.fullSize.width()).arg(read.fullSize.height()));
                shown->show();
              });
}

}  // namespace

void pickEntryColour(EntryWindow& dialog) {
  const Text value = valueOf(dialog);
  const std::uint32_t shown = parseColourValue(value).value_or(kOpaqueWhite);
  const std::optional<std::uint32_t> chosen = dialog.owner.dialogs.pickColour("选择颜色"_text, shown);
  if (!chosen) return;
  dialog.编辑框条目值->setText(toQString(pickedColourText(value, *chosen)));
}

void showEntryValueHints(EntryWindow& dialog) {
  const Text kind = kindOf(dialog);
  const Text value = valueOf(dialog);
  const bool swatch = pictureOf(kind) == ValuePicture::Swatch;
  dialog.动作选择颜色->setVisible(swatch);
  if (swatch) dialog.动作选择颜色->setIcon(swatchIcon(parseColourValue(value)));
  showWarning(dialog, kind, value);
  showPicture(dialog, kind, value);
}

}  // namespace quillora
