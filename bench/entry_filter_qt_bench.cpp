// Typing into the entry list's search box over 20,000 rows that share long
// prefixes, as real framework components do: the time from each keystroke to
// the list filtered and painted, in the real main window on the offscreen
// platform.
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"

using namespace quillora;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROJECT_FOLDER TYPED...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string project = argv[1];
  AppState state;
  const std::unique_ptr<MainWindow> shown = bench::quietMainWindow(state, project);
  MainWindow& window = *shown;
  openProject(window, project + "/description.xml");
  window.选择夹1()->setCurrentIndex(1);
  QComboBox* selector = control<QComboBox>(window.页样式编辑(), "组合框样式目录");
  selector->setCurrentIndex(selector->findText("com.android.settings"));
  loadStyleValues(*window.页样式编辑(), window.services);
  application.processEvents();

  QLineEdit* search = control<QLineEdit>(window.页样式编辑(), "编辑框搜索条目");
  QTableView* list = control<QTableView>(window.页样式编辑(), "超级列表框样式条目");
  std::vector<double> keystrokes;
  QElapsedTimer clock;
  // Each word typed a letter at a time, then erased a letter at a time;
  // BENCH_VERBOSE=1 prints every keystroke.
  for (int word = 2; word < argc; ++word) {
    const QString typed = QString::fromUtf8(argv[word]);
    // Typed a letter at a time, then taken back the same way.
    auto keystroke = [&](int length) {
      clock.start();
      search->setText(typed.left(length));
      list->viewport()->repaint();
      application.processEvents();
      keystrokes.push_back(clock.nsecsElapsed() / 1e9);
      if (std::getenv("BENCH_VERBOSE")) std::fprintf(stderr, "%-40s %.4f %d\n", qPrintable(typed.left(length)), keystrokes.back(), list->model()->rowCount());
    };
    for (int length = 1; length <= typed.size(); ++length) keystroke(length);
    for (int length = typed.size() - 1; length >= 0; --length) keystroke(length);
  }
  std::vector<double> sorted = keystrokes;
  std::sort(sorted.begin(), sorted.end());
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("keystrokes %zu, median %.4f s, worst %.4f s\n", sorted.size(), sorted[sorted.size() / 2], sorted.back());
  std::printf("RESULT %.6f %.6f %ld\n", sorted.back(), sorted[sorted.size() / 2], usage.ru_maxrss);
  return 0;
}
