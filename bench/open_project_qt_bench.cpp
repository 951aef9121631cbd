// Opening a project of 200 components, then choosing the one whose
// theme_values.xml holds 20,000 entries: the whole refresh and the whole load
// into the entry list, in the real main window on the offscreen platform.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTableView>
#include <cstdio>
#include <fstream>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/style_page.h"
#include "styles/style_values_file.h"
#include "support/controls.h"

using namespace quillora;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROJECT_FOLDER\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string project = argv[1];
  AppState state;
  const std::unique_ptr<MainWindow> shown = bench::quietMainWindow(state, project);
  MainWindow& window = *shown;

  QElapsedTimer clock;
  clock.start();
  openProject(window, project + "/description.xml");
  const double openSeconds = clock.nsecsElapsed() / 1e9;

  // The user chooses the component on the style page, where the list is shown
  // and painted.
  window.选择夹1()->setCurrentIndex(1);
  application.processEvents();
  clock.restart();
  QComboBox* selector = control<QComboBox>(window.页样式编辑(), "组合框样式目录");
  selector->setCurrentIndex(selector->findText("com.example.big"));
  loadStyleValues(*window.页样式编辑(), window.services);
  application.processEvents();
  const double loadSeconds = clock.nsecsElapsed() / 1e9;

  // The same file, read and parsed alone, then filled into the list alone.
  clock.restart();
  const std::vector<StyleEntry> entries = readStyleValuesFile(FsPath(project + "/com.example.big/theme_values.xml"));
  const double parseSeconds = clock.nsecsElapsed() / 1e9;
  clock.restart();
  replaceEntryRows(control<QTableView>(window.页样式编辑(), "超级列表框样式条目"), entries);
  application.processEvents();
  const double fillSeconds = clock.nsecsElapsed() / 1e9;
  std::printf("read and parse %.4f s, fill the list %.4f s\n", parseSeconds, fillSeconds);

  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("components %d, entries %d, open %.4f s, load %.4f s, peak %ld KiB\n", selector->count(),
              control<QTableView>(window.页样式编辑(), "超级列表框样式条目")->model()->rowCount(), openSeconds,
              loadSeconds, usage.ru_maxrss);
  std::printf("RESULT %.6f %.6f %ld\n", openSeconds, loadSeconds, usage.ru_maxrss);

  // Ten times the rows, after the peak is taken: filling stays linear in their number.
  std::vector<StyleEntry> tenTimes;
  tenTimes.reserve(entries.size() * 10);
  for (int copy = 0; copy < 10; ++copy) tenTimes.insert(tenTimes.end(), entries.begin(), entries.end());
  clock.restart();
  replaceEntryRows(control<QTableView>(window.页样式编辑(), "超级列表框样式条目"), std::move(tenTimes));
  application.processEvents();
  std::printf("fill the list with %zu entries %.4f s\n", entries.size() * 10, clock.nsecsElapsed() / 1e9);
  return 0;
}
