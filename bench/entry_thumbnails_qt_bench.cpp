// A component of 100,000 entries whose drawable values name 2,000 pictures:
// `make DIR` writes the project; `scroll PROJECT` opens it in the real main
// window and pages the entry list from top to bottom, timing each page from
// the scroll to its paint (the longest the window could not answer) and until
// every thumbnail shown is in; the same run then makes the same pages'
// thumbnails in place, one page at a time, as a window thread that decodes
// them itself would have to before it paints.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "styles/drawable_thumbnail_qt.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"

using namespace quillora;
namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 100000, kPictures = 2000, kPages = 40;
const char* const kComponent = "com.android.settings";

long peakKiB() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Every tenth value names a picture that is not there.
std::string valueOf(int row) {
  return row % 10 == 9 ? "@drawable/gone_" + std::to_string(row) : "@drawable/icon_" + std::to_string(row % kPictures);
}

int make(const std::string& folder) {
  const fs::path project = fs::path(folder) / "Thumbs";
  const fs::path drawables = project / kComponent / "res" / "drawable-xxhdpi";
  fs::create_directories(drawables);
  std::ofstream(project / "description.xml") << "<MIUI-Theme><title>Thumbs</title></MIUI-Theme>";
  std::ofstream values(project / kComponent / "theme_values.xml", std::ios::binary);
  values << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n";
  for (int row = 0; row < kEntries; ++row)
    values << "    <drawable name=\"entry_" << row << "\">" << valueOf(row) << "</drawable>\r\n";
  values << "</MIUI_Theme_Values>";
  for (int i = 0; i < kPictures; ++i) {
    QImage image(144, 144, QImage::Format_ARGB32);
    image.fill(qRgba(i % 256, (i * 7) % 256, (i * 13) % 256, 255));
    QPainter painter(&image);
    for (int y = 0; y < 144; y += 9) painter.fillRect(0, y, 144, 4, QColor((i * 31 + y) % 256, y, 255 - y % 256, 200));
    painter.end();
    if (!image.save(QString::fromStdString((drawables / ("icon_" + std::to_string(i) + ".png")).string()), "png")) return 1;
  }
  return 0;
}

int scroll(int argc, char** argv, const std::string& project) {
  QApplication application(argc, argv);
  AppState state;
  const std::unique_ptr<MainWindow> window = bench::quietMainWindow(state, project);
  openProject(*window, project + "/description.xml");
  window->选择夹1()->setCurrentIndex(1);
  QComboBox* selector = control<QComboBox>(window->页样式编辑(), "组合框样式目录");
  selector->setCurrentIndex(selector->findText(kComponent));
  loadStyleValues(*window->页样式编辑(), window->services);
  application.processEvents();
  QTableView* list = control<QTableView>(window->页样式编辑(), "超级列表框样式条目");
  EntryListModel* model = entryModel(list);
  if (model->rowCount() != kEntries) {
    std::fprintf(stderr, "the list holds %d rows\n", model->rowCount());
    return 1;
  }
  QScrollBar* bar = list->verticalScrollBar();
  QElapsedTimer clock, page;
  double worstPaint = 0;
  std::vector<std::pair<int, int>> shown;  // each page's first and last row
  clock.start();
  for (int step = 0; step < kPages; ++step) {
    page.start();
    bar->setValue(bar->maximum() * step / (kPages - 1));
    list->viewport()->repaint();
    worstPaint = std::max(worstPaint, page.nsecsElapsed() / 1e9);
    // Through indexAt: the entry list places its rows without the table's row header.
    shown.emplace_back(list->indexAt({0, 0}).row(), list->indexAt({0, list->viewport()->height() - 1}).row());
    application.processEvents();
  }
  while (model->thumbnailsPending() > 0) application.processEvents(QEventLoop::WaitForMoreEvents, 5);
  const double all = clock.nsecsElapsed() / 1e9;
  const long peak = peakKiB();

  // The same pages made in place, each value once as the list keeps them.
  const std::vector<FsPath> folders{FsPath(project + "/" + kComponent)};
  std::set<std::string> made;
  double worstInPlace = 0;
  clock.start();
  for (const auto& [first, last] : shown) {
    page.start();
    for (int row = first; row <= last && row >= 0; ++row)
      if (made.insert(valueOf(row)).second)
        readDrawableThumbnail(folders, valueOf(row), EntryListModel::ThumbnailSide);
    worstInPlace = std::max(worstInPlace, page.nsecsElapsed() / 1e9);
  }
  const double allInPlace = clock.nsecsElapsed() / 1e9;
  std::printf("%d pages of %d rows: longest page to paint %.4f s, every thumbnail in %.3f s; in place the longest page %.4f s, all %.3f s\n",
              kPages, shown.front().second - shown.front().first + 1, worstPaint, all, worstInPlace, allInPlace);
  std::printf("RESULT %.6f %.6f %ld %.6f %.6f\n", worstPaint, all, peak, worstInPlace, allInPlace);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make FOLDER | scroll PROJECT\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string mode = argv[1];
  if (mode == "make") {
    QGuiApplication application(argc, argv);
    return make(argv[2]);
  }
  if (mode == "scroll") return scroll(argc, argv, argv[2]);
  return 2;
}
