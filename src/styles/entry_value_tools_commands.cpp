#include "styles/entry_value_tools_commands.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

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

Text kindOf(const EntryWindow& dialog) { return textLower(dialog.typedEntry().kind); }

// What the kind shows beside its value.
ValuePicture pictureOf(const Text& kind) {
  const StyleValueKind* found = findStyleValueKind(kind);
  return found ? found->picture : ValuePicture::None;
}
Text valueOf(const EntryWindow& dialog) { return dialog.typedEntry().value; }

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
  // An empty value is the OK button's own check, with its own message.
  const std::optional<Text> reason = value.empty() ? std::nullopt : checkStyleValue(kind, value);
  dialog.showValueWarning(reason ? toQString(*reason) : QString());
}

// The picture is read on a worker; the dialog shows it when it comes back,
// unless the kind or value has changed meanwhile (a later reading then follows).
void showPicture(EntryWindow& dialog, const Text& kind, const Text& value) {
  if (pictureOf(kind) != ValuePicture::Thumbnail) return dialog.showPicture(QPixmap(), QString());
  auto* loader = dialog.findChild<PictureLoader*>(QString(), Qt::FindDirectChildrenOnly);
  if (!loader) loader = new PictureLoader(&dialog);
  loader->run([folders = selectedPictureFolders(dialog.page, dialog.shell), value, side = dialog.pictureSide()] {
                return readDrawableThumbnail(folders, value, side);
              },
              [&dialog, kind, value](PictureFileRead read) {
                if (kindOf(dialog) != kind || valueOf(dialog) != value) return;
                if (read.overview.isNull()) return dialog.showPicture(QPixmap(), QString());
                dialog.showPicture(onCheckerboard(QPixmap::fromImage(read.overview)),
                                   QStringLiteral("%1 × %2").arg(read.fullSize.width()).arg(read.fullSize.height()));
              });
}

}  // namespace

void pickEntryColour(EntryWindow& dialog) {
  const Text value = valueOf(dialog);
  const std::uint32_t shown = parseColourValue(value).value_or(kOpaqueWhite);
  const std::optional<std::uint32_t> chosen = dialog.shell.dialogs.pickColour("选择颜色"_text, shown);
  if (!chosen) return;
  dialog.setValueText(pickedColourText(value, *chosen));
}

void showEntryValueHints(EntryWindow& dialog) {
  const Text kind = kindOf(dialog);
  const Text value = valueOf(dialog);
  const bool swatch = pictureOf(kind) == ValuePicture::Swatch;
  dialog.showSwatch(swatch, swatch ? swatchIcon(parseColourValue(value)) : QIcon());
  showWarning(dialog, kind, value);
  showPicture(dialog, kind, value);
}

}  // namespace quillora
