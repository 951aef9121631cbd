#include "pictures/picture_undo_qt.h"

#include <QUndoCommand>
#include <QUndoStack>

#include "pictures/picture_tile_model_qt.h"

namespace quillora {
namespace {

void applyTile(PictureTileModel* tiles, int row, const std::optional<PictureItem>& from, const std::optional<PictureItem>& to) {
  if (!from && to) tiles->insertItem(row, *to);
  else if (from && !to) tiles->removeItem(row);
  else if (to) tiles->setItem(row, *to);
}

class PictureChangeCommand : public QUndoCommand {
 public:
  PictureChangeCommand(PictureTileModel* tiles, PictureChange change, const QString& text)
      : QUndoCommand(text), tiles_(tiles), change_(std::move(change)) {}
  void redo() override { applyTile(tiles_, change_.row, change_.before, change_.after); }
  void undo() override { applyTile(tiles_, change_.row, change_.after, change_.before); }

 private:
  PictureTileModel* tiles_;
  PictureChange change_;
};

}  // namespace

void pushPictureChange(QUndoStack* stack, PictureTileModel* tiles, PictureChange change, const QString& text) {
  stack->push(new PictureChangeCommand(tiles, std::move(change), text));
}

}  // namespace quillora
