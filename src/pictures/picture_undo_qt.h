#pragma once
// Undo and redo of the picture page: each change kept as the whole tile before
// and after, at the row it stands at.
#include <optional>

#include "pictures/picture_set.h"

class QString;
class QUndoStack;

namespace quillora {

class PictureTileModel;

// before is absent for an added picture, after for a deleted one.
struct PictureChange {
  int row = -1;
  std::optional<PictureItem> before;
  std::optional<PictureItem> after;
};

// Applies the change to the tiles and records it, with the text the edit
// menu's undo names it by.
void pushPictureChange(QUndoStack* stack, PictureTileModel* tiles, PictureChange change, const QString& text);

}  // namespace quillora
