// What the first window leaves for later still happens.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QtTest>
#include <memory>

#include "app/application_qt.h"
#include "app/main_window.h"
#include "app/widgets_qt.h"
#include "styles/style_page.h"
#include "support/scratch.h"

namespace quillora {
namespace {

TEST(FirstFrame, WorkAfterTheFirstPaintRunsOnceAndOnlyOnceTheWidgetWasPainted) {
  QWidget widget;
  widget.resize(200, 100);
  int runs = 0;
  afterFirstPaint(&widget, [&] { ++runs; });
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 0) << "a widget never shown is never painted";
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
  widget.repaint();
  widget.update();
  QTest::qWait(20);
  EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, TheProgramWindowBuildsItsStylePageOnceItHasShown) {
  test::ScratchFolder programFolder;
  AppState state;
  std::unique_ptr<MainWindow> window = showProgramWindow(state, programFolder.text());
  EXPECT_EQ(window->builtStylePage(), nullptr) << "the first frame does not wait for the hidden page";
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->builtStylePage() != nullptr; }, 5000));
  EXPECT_EQ(window->选择夹1->widget(1), window->builtStylePage());
  EXPECT_EQ(window->选择夹1->tabText(1), "样式编辑");
  EXPECT_EQ(window->选择夹1->currentIndex(), 0);
  EXPECT_EQ(window->页样式编辑(), window->builtStylePage());
}

}  // namespace
}  // namespace quillora
