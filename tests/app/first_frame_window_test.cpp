// What the first window leaves for later still happens, and looks the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/application_qt.h"
#include "app/application_style_qt.h"
#include "app/main_window.h"
#include "preview/preview_pane.h"
#include "shell/widgets_qt.h"
#include "styles/style_page.h"
#include "support/scratch.h"

namespace quillora {
namespace {

TEST(FirstFrame, WorkAfterTheFirstPaintRunsOnceAndOnlyOnceTheWidgetWasPainted) {
  QWidget widget;
  widget.resize(200, 100);
  int runs = 0;
  // Registered before the widget is shown, so that the first paint cannot be missed.
  afterFirstPaint(&widget, [&] { ++runs; });
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0) << "a widget never shown is never painted";
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
  // repaint() paints at once and update() queues a paint, which the wait below delivers; neither
  // may run the work again.
  widget.repaint();
  widget.update();
  QTest::qWait(20);
  EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, TheProgramWindowBuildsItsHiddenGroupsAndPagesOnceItHasShown) {
  test::ScratchFolder programFolder;
  AppState state;
  std::unique_ptr<MainWindow> window = showProgramWindow(state, programFolder.text());
  // These two checks must come before anything runs the event loop, since the later building
  // happens there.
  EXPECT_FALSE(window->pageGroupsBuilt()) << "the first frame does not wait for the hidden groups";
  EXPECT_EQ(window->builtStylePage(), nullptr) << "the first frame does not wait for the hidden page";
  // Only the style page is waited for; the groups must be ready by then as well.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->builtStylePage() != nullptr; }, 5000));
  EXPECT_TRUE(window->pageGroupsBuilt());
  EXPECT_TRUE(window->分组框预览()->isHidden());
  EXPECT_TRUE(window->分组框编辑()->isHidden());
  // The late page takes its place as the second tab without moving the selection from the first.
  EXPECT_EQ(window->选择夹1()->widget(1), window->builtStylePage());
  EXPECT_EQ(window->选择夹1()->tabText(1), "样式编辑");
  EXPECT_EQ(window->选择夹1()->currentIndex(), 0);
  // The accessor must hand out the page already built, not make another.
  EXPECT_EQ(window->页样式编辑(), window->builtStylePage());
}

QImage painted(const QIcon& icon, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so without this the comparison of two results could differ
  // at random.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, QRect(QPoint(0, 0), size));
  return image;
}

TEST(FirstFrame, TheProgramStyleDrawsTheToolkitsOwnIcons) {
  const std::unique_ptr<QStyle> ours(makeApplicationStyle());
  QStyle* toolkit = QApplication::style();
  // The menu bar's overflow icon, read late, and one icon passed straight on.
  for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_MessageBoxWarning}) {
    const QIcon mine = ours->standardIcon(which);
    const QIcon own = toolkit->standardIcon(which);
    // Two null icons would compare equal and prove nothing.
    ASSERT_FALSE(own.isNull()) << which;
    EXPECT_FALSE(mine.isNull()) << which;
    EXPECT_EQ(mine.availableSizes(), own.availableSizes()) << which;
    // Size, pixmap and direct painting are separate requests to an icon's engine, so an engine may
    // get one right and another wrong; each is compared at three sizes.
    for (int side : {8, 16, 32}) {
      EXPECT_EQ(mine.actualSize(QSize(side, side)), own.actualSize(QSize(side, side))) << which << " " << side;
      EXPECT_EQ(mine.pixmap(side).toImage(), own.pixmap(side).toImage()) << which << " " << side;
      EXPECT_EQ(painted(mine, QSize(side, side)), painted(own, QSize(side, side))) << which << " " << side;
    }
  }
  EXPECT_EQ(ours->standardPalette(), toolkit->standardPalette());
}

}  // namespace
}  // namespace quillora
