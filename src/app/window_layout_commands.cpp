#include "app/window_layout_commands.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include "app/layout.h"
#include "app/main_window.h"
#include "app/widgets_qt.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "styles/style_page.h"

namespace quillora {

namespace {
void setWidth(QWidget* w, int width) { w->resize(width, w->height()); }
void setHeight(QWidget* w, int height) { w->resize(w->width(), height); }
}  // namespace

void layoutMainWindow(MainWindow& window) {
  const AppState& s = window.state;
  if (s.projectFolder.empty()) return;
  PreviewGroup& preview = *window.分组框预览();
  const MainLayout l = computeMainLayout(window.clientWidth(), window.clientHeight(), s.previewWidth,
                                         s.previewHeight, preview.动画框1->y());
  preview.动画框1->resize(l.surfaceWidth, l.surfaceHeight);
  setWidth(preview.画板预览区, l.viewportWidth);
  preview.纵向滚动条1->move(l.scrollBarLeft, preview.纵向滚动条1->y());
  setWidth(window.分组框预览(), l.previewGroupWidth);
  if (!l.showPreview) {
    window.分组框预览()->hide();
    window.分组框编辑()->hide();
    return;
  }
  setHeight(preview.画板预览区, l.viewportHeight);
  setHeight(preview.纵向滚动条1, l.scrollBarHeight);
  setHeight(window.分组框预览(), l.previewGroupHeight);
  if (l.resetSurfaceTop) {
    preview.纵向滚动条1->setEnabled(false);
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
  window.分组框编辑()->setGeometry(l.editGroupLeft, window.分组框编辑()->y(), l.editGroupWidth, l.editGroupHeight);
  window.选择夹1()->resize(l.tabWidth, l.tabHeight);
  setWidth(window.页基本信息()->标签基本信息, l.labelWidth);
  StylePage* style = window.builtStylePage();
  if (!style) return;  // laid out once it is built
  setWidth(style->标签样式文件, l.labelWidth);
  // The height follows the page as laid out: its top lies below the tab bar.
  QWidget* list = style->超级列表框样式条目;
  list->resize(l.listWidth, list->height());
  fitToPageBottom(list, list->parentWidget());
}

void setPreviewSize(MainWindow& window, int width, int height) {
  window.state.previewWidth = width;
  window.state.previewHeight = height;
  layoutMainWindow(window);
}

}  // namespace quillora
