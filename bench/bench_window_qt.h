#pragma once
// The real main window as the window benchmarks drive it: no dialog ever
// shows and nothing is started, with the project's parent as program folder.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "pictures/picture_page.h"
#include "pictures/picture_tile_model_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/picture_tiles.h"

namespace quillora::bench {

inline std::unique_ptr<MainWindow> quietMainWindow(AppState& state, const std::string& project) {
  MainWindowSetup setup;
  setup.programFolder = std::filesystem::path(project).parent_path().string();
  setup.dialogs.warning = setup.dialogs.information = setup.dialogs.error = [](const Text&, const Text&) {};
  setup.startProcess = [](const FsPath&, const std::vector<FsPath>&) {};
  auto window = std::make_unique<MainWindow>(state, std::move(setup));
  window->resize(1280, 800);
  window->show();
  return window;
}

// Opens the project and shows the component's pictures on the 图片 page, its
// thumbnails all made.
inline PicturePage& openOnPicturePage(QApplication& application, MainWindow& window, const std::string& project,
                                      const char* component) {
  application.processEvents();
  openProject(window, project + "/description.xml");
  QComboBox* selector = test::control<QComboBox>(window.页样式编辑(), "组合框样式目录");
  const int index = selector->findText(component);
  selector->setCurrentIndex(index);
  emit selector->activated(index);
  PicturePage& page = *window.页图片();
  window.选择夹1()->setCurrentWidget(&page);
  PictureTileModel& tiles = test::pictureTiles(page);
  while (tiles.thumbnailsPending() > 0) application.processEvents(QEventLoop::WaitForMoreEvents);
  return page;
}

// How long input would have waited at most: the longest gap between the
// ticks of a 5 ms timer, once started.
class InputWaitProbe {
 public:
  InputWaitProbe() {
    ticks_.setInterval(5);
    QObject::connect(&ticks_, &QTimer::timeout, [this] {
      longest_ = std::max(longest_, sinceTick_.nsecsElapsed());
      sinceTick_.restart();
    });
  }
  void start() {
    sinceTick_.start();
    ticks_.start();
  }
  // Forgets what it saw so far: only what follows counts.
  void restart() {
    longest_ = 0;
    sinceTick_.restart();
  }
  double longestSeconds() const { return static_cast<double>(longest_) / 1e9; }

 private:
  QTimer ticks_;
  QElapsedTimer sinceTick_;
  qint64 longest_ = 0;
};

}  // namespace quillora::bench
