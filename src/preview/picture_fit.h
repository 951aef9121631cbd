#pragma once
// Where a picture lies when it is scaled to fit a surface, keeping its aspect
// ratio, so the whole picture shows.
namespace quillora {

struct PictureFit {
  int x = 0, y = 0;           // the top-left corner on the surface
  int width = 0, height = 0;  // the drawn size; 0 by 0 when nothing is drawn
};

// Smaller pictures are enlarged and larger ones reduced, until one side meets
// the surface's; the other side is centred. Sizes truncate toward zero but a
// picture with pixels keeps at least one pixel each way. Nothing is drawn for
// a picture or surface without pixels.
PictureFit fitPicture(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight);

}  // namespace quillora
