#pragma once
// Where the two groups of the main window go for a client size and a preview
// resolution. Pure arithmetic; the window applies the result.

namespace quillora {

struct MainLayout {
  // Always applied while a project is open.
  int surfaceWidth = 0, surfaceHeight = 0;
  int viewportWidth = 0;
  int scrollBarLeft = 0;
  int previewGroupWidth = 0;
  int visibleHeight = 0;  // a: the smaller of H - 60 and the preview height

  // Applied when the preview shows (visibleHeight > 0).
  bool showPreview = false;
  int viewportHeight = 0, scrollBarHeight = 0, previewGroupHeight = 0;
  bool scrollBarEnabled = false;
  int scrollMaximum = 0;   // set only when the scroll bar is enabled
  int scrollPosition = 0;  // likewise: the surface's current offset
  bool resetSurfaceTop = false;

  // Applied when the edit group shows (editWidth > 64).
  bool showEdit = false;
  int editWidth = 0;  // w
  int editGroupLeft = 0, editGroupWidth = 0, editGroupHeight = 0;
  int tabWidth = 0, tabHeight = 0;
  int labelWidth = 0;
  int listWidth = 0, listHeight = 0;
};

// surfaceTop is the preview surface's current top: 0, or negative while scrolled.
// Every size comes out at least 0.
MainLayout computeMainLayout(int clientWidth, int clientHeight, int previewWidth, int previewHeight, int surfaceTop);

}  // namespace quillora
