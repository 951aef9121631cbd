#pragma once
// Undo and redo of the picture page: each change kept as the whole tile before
// and after, at the row it stands at.
#include "pictures/picture_set.h"
#include "shell/row_undo_qt.h"

class QUndoStack;

namespace quillora {

class PictureTileModel;

// before is absent for an added picture, after for a deleted one.
using PictureChange = RowChange<PictureItem>;

// Applies the change to the tiles and records it, with the text the edit
// menu's undo names it by.
void pushPictureChange(QUndoStack* stack, PictureTileModel* tiles, PictureChange change, const QString& text);

}  // namespace quillora
