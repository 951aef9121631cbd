/*
 * Sizes flow from the preview inward: its height is settled first, and the edit column then gets
 * the width left over.
 */
#include "app/layout.h"

#include <algorithm>
#include <cstdlib>

namespace quillora {

namespace {
int atLeastZero(int value) { return std::max(0, value); }
}  // namespace

MainLayout computeMainLayout(int W, int H, int pw, int ph, int surfaceTop) {
  MainLayout l;
  l.surfaceWidth = atLeastZero(pw);
  l.surfaceHeight = atLeastZero(ph);
  l.viewportWidth = atLeastZero(pw + 18);
  l.scrollBarLeft = pw;
  l.previewGroupWidth = atLeastZero(pw + 34);
  const int a = std::min(H - 60, ph);
  l.visibleHeight = a;
  if (a <= 0) return l;  // too low for any preview: both groups hide

  l.showPreview = true;
  l.viewportHeight = a;
  l.scrollBarHeight = a;
  l.previewGroupHeight = a + 24;
  if (a == ph) {
    l.scrollBarEnabled = false;
    l.resetSurfaceTop = true;
  } else {
    l.scrollBarEnabled = true;
    // With H 730 and ph 800, a is 670, leaving 130 pixels to scroll.
    l.scrollMaximum = ph - a;
    l.scrollPosition = std::abs(surfaceTop);
  }

  // For W 1024 and pw 480 this gives 470; the edit group then spans 530 to 1016, leaving 8 pixels
  // at the right.
  const int w = W - 8 - pw - 66;
  l.editWidth = w;
  if (w <= 64) return l;
  l.showEdit = true;
  l.editGroupLeft = pw + 50;
  l.editGroupWidth = w + 16;
  l.editGroupHeight = atLeastZero(H - 36);
  l.tabWidth = w;
  l.tabHeight = atLeastZero(H - 60);
  l.labelWidth = atLeastZero(w - 32);
  l.listWidth = atLeastZero(w - 32);
  l.listHeight = atLeastZero(H - 188);
  return l;
}

}  // namespace quillora
