#include "preview/picture_fit.h"

#include <algorithm>
#include <cstdint>

namespace quillora {

PictureFit fitPicture(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || surfaceWidth <= 0 || surfaceHeight <= 0) return {};
  const std::int64_t pw = pictureWidth, ph = pictureHeight, sw = surfaceWidth, sh = surfaceHeight;
  PictureFit fit;
  // Exact in integers: the picture is relatively taller than the surface when
  // pw / ph <= sw / sh, and then its height is the one that meets the surface's.
  if (pw * sh <= sw * ph) {
    fit.height = surfaceHeight;
    fit.width = static_cast<int>(std::max<std::int64_t>(1, pw * sh / ph));
  } else {
    fit.width = surfaceWidth;
    fit.height = static_cast<int>(std::max<std::int64_t>(1, ph * sw / pw));
  }
  fit.x = (surfaceWidth - fit.width) / 2;
  fit.y = (surfaceHeight - fit.height) / 2;
  return fit;
}

}  // namespace quillora
