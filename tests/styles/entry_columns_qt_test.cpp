// The entry list's columns and the window's controls at the default size and
// at the smallest one that shows the editor.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/window_layout_commands.h"
#include "project/encoding.h"
#include "shell/path_label_qt.h"
#include "shell/widgets_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/style_page.h"
#include "support/scratch.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Names of 40 characters and colours with their alpha, as real themes carry them.
std::string longValues(int rows) {
  std::string xml = "\xEF\xBB\xBF<MIUI_Theme_Values>\r\n";
  for (int i = 0; i < rows; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "status_bar_notification_text_colour_%04d", i);
    xml += std::string("    <color name=\"") + name + "\">#" + (i % 2 ? "80FFFFFF" : "FF50CCC0") + "</color>\r\n";
  }
  return xml + "</MIUI_Theme_Values>";
}

struct Sized : test::TestWindow {
  explicit Sized(QSize size) {
    // A long project folder, as themes unpacked from long package names have.
    const fs::path project = programDir.path() / "themes" / "主题工程_探索者版_K2_夜间模式_2026年冬季更新";
    test::writeBytes(project / "description.xml",
                     "\xEF\xBB\xBF<MIUI-Theme><title>t</title><author>a</author><version>1</version>"
                     "<uiVersion>2</uiVersion></MIUI-Theme>");
    test::writeBytes(project / "com.android.systemui/theme_values.xml", longValues(30));
    window->setWindowState(Qt::WindowNoState);
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    openProject(*window, textFromUtf8((project / "description.xml").string()));
    QComboBox* selector = control<QComboBox>(window->页样式编辑(), "组合框样式目录");
    selector->setCurrentIndex(0);
    emit selector->activated(0);
    window->选择夹1()->setCurrentWidget(window->页样式编辑());
    QCoreApplication::processEvents();
  }
  QTableView* list() { return control<QTableView>(window->页样式编辑(), "超级列表框样式条目"); }
  // Whether the cell's whole text fits its column as the view draws it.
  bool whole(int row, int column) { return entryCellToolTip(list(), row, column).isEmpty(); }
};

// Every visible control lies inside the window; what scrolls inside a
// scroll area, or the preview surface behind its clipping board, is theirs.
void expectEveryControlInside(QWidget* window) {
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->isVisible() || control->isWindow()) continue;
    bool scrolled = false;
    for (QWidget* up = control->parentWidget(); up && up != window; up = up->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget());
          (area && area->viewport() == up) || up->objectName() == QStringLiteral("画板预览区"))
        scrolled = true;
    if (scrolled) continue;
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(place)) << control->objectName().toStdString() << " at " << place.x() << ","
                                                << place.y() << " " << place.width() << "x" << place.height();
  }
}

TEST(EntryColumns, AtTheDefaultSizeColoursShowWholeAndTheValueTakesTheRest) {
  Sized w(QSize(1024, 768));
  QTableView* list = w.list();
  ASSERT_EQ(entryRowCount(list), 30);
  for (int row = 0; row < 30; ++row) {
    SCOPED_TRACE(row);
    EXPECT_TRUE(w.whole(row, EntryListModel::ValueColumn)) << "a colour is never cut";
    EXPECT_TRUE(w.whole(row, EntryListModel::KindColumn));
    EXPECT_TRUE(w.whole(row, EntryListModel::ScopeColumn));
    if (!w.whole(row, EntryListModel::NameColumn)) {
      EXPECT_EQ(entryCellToolTip(list, row, EntryListModel::NameColumn), entryRow(list, row).name.c_str());
    }
  }
  int sum = 0;
  for (int column = 0; column < EntryListModel::ColumnCount; ++column) sum += list->columnWidth(column);
  EXPECT_EQ(sum, list->viewport()->width()) << "no blank band, no sideways scrolling";

  // Wider, the value column grows and the others keep their widths.
  const int name = list->columnWidth(EntryListModel::NameColumn), value = list->columnWidth(EntryListModel::ValueColumn);
  w->resize(1280, 768);
  QCoreApplication::processEvents();
  EXPECT_GE(list->columnWidth(EntryListModel::NameColumn), name);
  EXPECT_GT(list->columnWidth(EntryListModel::NameColumn) + list->columnWidth(EntryListModel::ValueColumn), name + value);
  expectEveryControlInside(w.window.get());

  // The path labels and the status pane: the project's name whole beside the
  // free room, a path cut in the middle with the whole of it as tooltip.
  QLabel* pane = w->状态条1窗格0;
  EXPECT_EQ(shownLabelText(pane), pane->text()) << "the pane takes the width it needs";
  QLabel* label = control<DoubleClickLabel>(w->页样式编辑(), "标签样式文件");
  ASSERT_TRUE(label->text().endsWith("/com.android.systemui/theme_values.xml"));
  EXPECT_FALSE(label->text().startsWith("* "));
  label->resize(400, label->height());
  const QString shown = shownLabelText(label);
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("theme_values.xml")) << "the file's name stays readable";
  EXPECT_TRUE(shown.startsWith(label->text().left(3)));
  EXPECT_EQ(cutLabelToolTip(label), label->text());
  label->resize(4000, label->height());
  EXPECT_TRUE(cutLabelToolTip(label).isEmpty());
}

TEST(EntryColumns, AtTheSmallestSizeEveryCellShowsOrHasItsWholeTextAsTooltip) {
  Sized w(QSize(480 + 139 + 1, 400));  // an edit group 81 pixels wide
  ASSERT_TRUE(w->分组框编辑()->isVisible());
  QTableView* list = w.list();
  for (int row = 0; row < entryRowCount(list); ++row)
    for (int column = 0; column < EntryListModel::ColumnCount; ++column) {
      if (w.whole(row, column)) continue;
      const QString text = list->model()->index(row, column).data().toString();
      EXPECT_TRUE(entryCellToolTip(list, row, column).endsWith(text)) << row << "," << column;
    }
  expectEveryControlInside(w.window.get());
  // Narrowing the preview gives the editor the room: colours show whole again.
  w->previewPaneWidth = 120;
  layoutMainWindow(*w);
  QCoreApplication::processEvents();
  EXPECT_GT(w->分组框编辑()->width(), 400);
  EXPECT_TRUE(w.whole(0, EntryListModel::ValueColumn));
  expectEveryControlInside(w.window.get());
}

// The columns follow each change from the rows it touches; a list given the
// same rows afresh, and so measuring them all, must agree after every step,
// also as rows cross the bound of those measured.
TEST(EntryColumns, EachChangeLeavesTheWidthsAFreshMeasureWouldGive) {
  constexpr int kMeasured = 4000;
  std::vector<StyleEntry> rows;
  for (int i = 0; i <= kMeasured; ++i) rows.push_back({"n" + std::to_string(i % 10), "color", "#fff", ""});
  rows[kMeasured].name = std::string(60, 'W');  // just past the measured rows
  const StyleEntry wide{std::string(90, 'M'), "integer", std::string(50, '9'), "android"};
  QTableView edited, fresh;
  for (QTableView* list : {&edited, &fresh}) {
    setupEntryList(list);
    list->resize(4000, 300);  // room for every column's whole text
    list->show();
  }
  replaceEntryRows(&edited, rows);
  auto widths = [](const QTableView& list) {
    std::vector<int> out;
    for (int column = 0; column < EntryListModel::ColumnCount; ++column) out.push_back(list.columnWidth(column));
    return out;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"loaded", [] {}},
      {"a row before the wide one removed, so it is measured", [&] { removeEntryRow(&edited, 0); }},
      {"a row put before it again", [&] { insertEntryRow(&edited, 0, rows[0]); }},
      {"a wide row added at the end", [&] { insertEntryRow(&edited, entryRowCount(&edited), wide); }},
      {"a wide row added in the middle", [&] { insertEntryRow(&edited, 17, wide); }},
      {"it is removed", [&] { removeEntryRow(&edited, 17); }},
      {"a row made wide in place", [&] { setEntryRow(&edited, 5, wide); }},
      {"and narrow again", [&] { setEntryName(&edited, 5, "n"); }},
      {"a short kind and value", [&] { setEntryKindValueScope(&edited, 5, "color", "#000", ""); }},
      {"the first rows removed", [&] {
         for (int i = 0; i < 3; ++i) removeEntryRow(&edited, 0);
       }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    replaceEntryRows(&fresh, entryRows(&edited));
    EXPECT_EQ(widths(edited), widths(fresh));
  }
  EXPECT_GT(edited.columnWidth(EntryListModel::NameColumn), fresh.fontMetrics().horizontalAdvance("n0") + 40)
      << "the wide name past the bound came into the measured rows";
}

}  // namespace
}  // namespace quillora
