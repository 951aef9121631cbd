// A component of 3,000 small PNGs on the 图片 page: `make DIR` writes the
// project; `show PROJECT` opens it in the real main window, chooses the
// component and shows the page, timing the first screen of thumbnails and all
// of them while a 5 ms timer stands for the user's input; `serial PROJECT`
// decodes and reduces the same files one after another on one thread.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "pictures/picture_page.h"
#include "pictures/picture_tile_model_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/picture_tiles.h"

using namespace quillora;

namespace {

// make writes this many pictures, and show and serial return 1 when they do not find the same
// number.
constexpr int kPictures = 3000;

// The high-water mark of the whole process so far: it does not fall when memory is freed, so in
// show it covers starting the window as well.
long peakKiB() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int make(const std::string& folder) {
  const std::filesystem::path project = std::filesystem::path(folder) / "Grid";
  std::ofstream(project / "description.xml") << "";
  const char* densities[] = {"res/drawable-xxhdpi", "res/drawable-xhdpi", "nightmode/res/drawable-xxhdpi"};
  // Creating these also creates the project folder above them, which the description written next
  // needs, as ofstream makes no folders.
  for (const char* d : densities) std::filesystem::create_directories(project / "com.android.systemui" / d);
  std::ofstream(project / "description.xml") << "<MIUI-Theme><title>Grid</title></MIUI-Theme>";
  for (int i = 0; i < kPictures; ++i) {
    // Widths run from 48 to 96 and heights from 48 to 78; 49 and 31 share no factor, so the same
    // size comes back after 1519 pictures.
    QImage image(48 + i % 49, 48 + i % 31, QImage::Format_ARGB32);
    image.fill(qRgba(i % 256, (i * 7) % 256, (i * 13) % 256, 128 + i % 128));
    // The temporary painter is destroyed at the end of this statement, so drawing is finished
    // before the image is saved.
    QPainter(&image).drawEllipse(4, 4, 30, 30);
    const auto file = project / "com.android.systemui" / densities[i % 3] / ("icon_" + std::to_string(i) + ".png");
    if (!image.save(QString::fromStdString(file.string()), "png")) return 1;
  }
  return 0;
}

int show(int argc, char** argv, const std::string& project) {
  QApplication application(argc, argv);
  AppState state;
  const std::unique_ptr<MainWindow> window = bench::quietMainWindow(state, project);
  application.processEvents();
  openProject(*window, project + "/description.xml");
  QComboBox* selector = control<QComboBox>(window->页样式编辑(), "组合框样式目录");
  PicturePage& page = *window->页图片();
  PictureTileModel& tiles = test::pictureTiles(page);
  QSortFilterProxyModel& shownTiles = test::shownTiles(page);
  application.processEvents();

  QElapsedTimer clock;
  bench::InputWaitProbe input;
  double firstScreen = -1, all = -1;
  int onScreen = 0;
  QTimer watch;
  // A timer of 0 ms fires when the event loop has nothing else waiting, so the check below polls
  // between the window's own events.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (firstScreen < 0) {
      QListView* view = control<QListView>(&page, "列表框图片");
      int shown = 0, ready = 0;
      for (int row = 0; row < shownTiles.rowCount(); ++row) {
        const QModelIndex index = shownTiles.index(row, 0);
        if (!view->visualRect(index).intersects(view->viewport()->rect())) continue;
        ++shown;
        // The view's rows are those of the proxy, while the tile model is asked by its own row,
        // hence mapToSource. The bool adds 0 or 1.
        ready += tiles.hasThumbnail(shownTiles.mapToSource(index).row());
        if (shown > 400) break;
      }
      // Asking for at least one tile keeps a list that is still empty from passing as a finished
      // screen.
      if (shown > 0 && ready == shown) {
        firstScreen = clock.nsecsElapsed() / 1e9;
        onScreen = shown;
      }
    }
    if (firstScreen >= 0 && tiles.thumbnailsPending() == 0) {
      all = clock.nsecsElapsed() / 1e9;
      application.quit();
    }
  });
  clock.start();
  input.start();
  const int index = selector->findText("com.android.systemui");
  selector->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so the
  // signal is sent by hand.
  emit selector->activated(index);
  window->选择夹1()->setCurrentWidget(&page);
  // Taken when the calls return, before the event loop runs again. The two thumbnail times count
  // from the same start and so include it.
  const double openSeconds = clock.nsecsElapsed() / 1e9;
  input.restart();
  watch.start();
  application.exec();
  std::printf("pictures %d, listing and page %.4f s, first screen (%d tiles) %.4f s, all thumbnails %.4f s, "
              "longest wait for input %.1f ms, peak %ld KiB\n",
              tiles.rowCount(), openSeconds, onScreen, firstScreen, all, input.longestSeconds() * 1e3, peakKiB());
  std::printf("RESULT %.6f %.6f %.6f %ld\n", firstScreen, all, input.longestSeconds(), peakKiB());
  return tiles.rowCount() == kPictures ? 0 : 1;
}

int serial(const std::string& project) {
  QElapsedTimer clock;
  clock.start();
  int count = 0;
  QDirIterator files(QString::fromStdString(project + "/com.android.systemui"), {"*.png"}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QImage image(files.next());
    // Scaling a null image gives a null image, so a file that does not decode is not counted. The
    // proportions are kept: 96 by 48 becomes 64 by 32.
    count += !image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation).isNull();
  }
  std::printf("RESULT %.6f %ld %d\n", clock.nsecsElapsed() / 1e9, peakKiB(), count);
  return count == kPictures ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make DIR | show PROJECT | serial PROJECT\n", argv[0]);
    return 2;
  }
  const std::string verb = argv[1], path = argv[2];
  if (verb == "make") return make(path);
  // QApplication reads this variable when it is constructed, so it has to be set before show runs.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (verb == "show") return show(argc, argv, path);
  return serial(path);
}
