#include "app/window_layout_commands.h"

#include <QAction>
#include <QGroupBox>
#include <QSplitter>
#include <algorithm>
#include <QTabWidget>
#include <QTableView>

#include "app/layout.h"
#include "app/main_window.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "shell/widgets_qt.h"
#include "styles/style_page.h"

namespace quillora {

// The form's arithmetic, with the preview as wide as the user left it: the
// splitter then holds the groups where the form would place them. Fitting,
// the surface is the whole visible area, and nothing scrolls.
void layoutMainWindow(MainWindow& window) {
  const AppState& s = window.state;
  if (s.projectFolder.empty()) return;
  PreviewGroup& preview = *window.分组框预览();
  QSplitter* splitter = window.分隔条预览编辑();
  const bool fitting = preview.fitting();
  const int W = window.clientWidth(), H = window.clientHeight();
  const int paneWidth = window.previewPaneWidth >= 0 ? window.previewPaneWidth : s.previewWidth + 34;
  const int shownWidth = paneWidth - 34;  // the surface's share of the pane
  const int shownHeight = fitting ? std::max(0, H - 60) : s.previewHeight;
  const MainLayout l = computeMainLayout(W, H, shownWidth, shownHeight, preview.surfaceTop());
  splitter->setGeometry(8, 8, std::max(0, W - 16), std::max(0, H - 36));
  PreviewPlacement placement;
  placement.viewportWidth = std::max(0, paneWidth - 16);
  placement.surfaceSize = fitting ? QSize(placement.viewportWidth, l.visibleHeight > 0 ? l.visibleHeight : 0)
                                  : QSize(std::max(0, s.previewWidth), std::max(0, s.previewHeight));
  placement.scrollBarLeft = l.scrollBarLeft;
  placement.groupWidth = std::max(0, paneWidth);
  placement.shown = l.showPreview;
  placement.viewportHeight = l.viewportHeight;
  placement.scrollBarHeight = l.scrollBarHeight;
  placement.groupHeight = l.previewGroupHeight;
  placement.scrolls = !l.resetSurfaceTop;
  placement.scrollMaximum = l.scrollMaximum;
  placement.scrollPosition = l.scrollPosition;
  preview.place(placement);
  if (!l.showPreview || !l.showEdit) {
    window.分组框编辑()->hide();
    return;
  }
  window.分组框编辑()->show();
  splitter->setSizes({std::max(0, paneWidth), l.editGroupWidth});
  window.分组框编辑()->resize(l.editGroupWidth, l.editGroupHeight);
  window.选择夹1()->resize(l.tabWidth, l.tabHeight);
  window.页基本信息()->fitWidths(l.labelWidth);
  StylePage* style = window.builtStylePage();
  if (!style) return;  // laid out once it is built
  style->fitWidths(l.labelWidth, l.listWidth);
}

// Fitting, the surface takes the whole visible area: the layout sizes it.
void setPreviewFitting(MainWindow& window, bool fit) {
  window.分组框预览()->setFitting(fit);
  layoutMainWindow(window);
}

void setPreviewSize(MainWindow& window, int width, int height) {
  window.state.previewWidth = width;
  window.state.previewHeight = height;
  window.previewPaneWidth = -1;  // the chosen size is shown whole
  showPreviewSizeChecked(window);
  layoutMainWindow(window);
}

}  // namespace quillora

namespace quillora {

void showPreviewSizeChecked(MainWindow& window) {
  const struct {
    QAction* item;
    int width, height;
  } sizes[] = {{window.菜单宽480高800, 480, 800}, {window.菜单宽480高854, 480, 854}, {window.菜单宽540高960, 540, 960}};
  for (const auto& size : sizes)
    size.item->setChecked(size.width == window.state.previewWidth && size.height == window.state.previewHeight);
}

}  // namespace quillora
