#include "app/window_layout_commands.h"

#include <QAction>
#include <QGroupBox>
#include <QSplitter>
#include <algorithm>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include "app/layout.h"
#include "app/main_window.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "shell/widgets_qt.h"
#include "styles/style_page.h"

namespace quillora {

namespace {
void setWidth(QWidget* w, int width) { w->resize(width, w->height()); }
void setHeight(QWidget* w, int height) { w->resize(w->width(), height); }
}  // namespace

// The form's arithmetic, with the preview as wide as the user left it: the
// splitter then holds the groups where the form would place them. Fitting,
// the surface is the whole visible area, and nothing scrolls.
void layoutMainWindow(MainWindow& window) {
  const AppState& s = window.state;
  if (s.projectFolder.empty()) return;
  PreviewGroup& preview = *window.分组框预览();
  QSplitter* splitter = window.分隔条预览编辑();
  const bool fitting = preview.动画框1->fitting();
  const int W = window.clientWidth(), H = window.clientHeight();
  const int paneWidth = window.previewPaneWidth >= 0 ? window.previewPaneWidth : s.previewWidth + 34;
  const int shownWidth = paneWidth - 34;  // the surface's share of the pane
  const int shownHeight = fitting ? std::max(0, H - 60) : s.previewHeight;
  const MainLayout l = computeMainLayout(W, H, shownWidth, shownHeight, preview.动画框1->y());
  splitter->setGeometry(8, 8, std::max(0, W - 16), std::max(0, H - 36));
  const int viewportWidth = std::max(0, paneWidth - 16);
  if (fitting) preview.动画框1->resize(viewportWidth, l.visibleHeight > 0 ? l.visibleHeight : 0);
  else preview.动画框1->resize(std::max(0, s.previewWidth), std::max(0, s.previewHeight));
  setWidth(preview.画板预览区, viewportWidth);
  preview.纵向滚动条1->move(l.scrollBarLeft, preview.纵向滚动条1->y());
  preview.纵向滚动条1->setVisible(!fitting);
  setWidth(window.分组框预览(), std::max(0, paneWidth));
  if (!l.showPreview) {
    window.分组框预览()->hide();
    window.分组框编辑()->hide();
    return;
  }
  setHeight(preview.画板预览区, l.viewportHeight);
  setHeight(preview.纵向滚动条1, l.scrollBarHeight);
  setHeight(window.分组框预览(), l.previewGroupHeight);
  if (l.resetSurfaceTop) {
    // Nothing to scroll: no thumb either.
    preview.纵向滚动条1->setEnabled(false);
    preview.纵向滚动条1->setRange(0, 0);
    preview.动画框1->move(preview.动画框1->x(), 0);
  } else {
    preview.纵向滚动条1->setEnabled(true);
    preview.纵向滚动条1->setMaximum(l.scrollMaximum);
    preview.纵向滚动条1->setValue(l.scrollPosition);
  }
  window.分组框预览()->show();
  if (!l.showEdit) {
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
