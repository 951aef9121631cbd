/*
 * Turns a picture change into edits of the tile model: one callback maps a step between two states
 * onto an insertion, a removal or a replacement.
 */
#include "pictures/picture_undo_qt.h"

#include "pictures/picture_tile_model_qt.h"

namespace quillora {

void pushPictureChange(QUndoStack* stack, PictureTileModel* tiles, PictureChange change, const QString& text) {
  // The callback holds tiles as a plain pointer, so the model must outlive it.
  pushRowChange<PictureItem>(
      stack, std::move(change),
      [tiles](int row, const std::optional<PictureItem>& from, const std::optional<PictureItem>& to) {
        if (!from && to) tiles->insertItem(row, *to);
        else if (from && !to) tiles->removeItem(row);
        else if (to) tiles->setItem(row, *to);
      },
      text);
}

}  // namespace quillora
