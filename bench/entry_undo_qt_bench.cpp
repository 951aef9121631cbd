// Undoing and redoing deletes on a long entry list as the style page shows it,
// on the offscreen platform: the time of each batch of steps, with nothing
// searched or sorted, with a search that keeps every row, one that keeps a
// handful, or sorted by name. Prints "RESULT undo-seconds redo-seconds peak-KiB".
//   entry_undo_qt_bench ROWS STEPS [plain|most|few|sort] [ROUNDS]
//   (rounds after the first, for a profiler)
#include <sys/resource.h>

#include <QApplication>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QTableView>
#include <QUndoStack>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "styles/entry_list_qt.h"
#include "styles/entry_table_view_qt.h"
#include "styles/entry_undo_qt.h"

using namespace quillora;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 200;
  const std::string mode = argc > 3 ? argv[3] : "plain";
  EntryTableView list;
  setupEntryList(&list);
  list.resize(600, 400);
  list.show();
  std::vector<StyleEntry> entries(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    StyleEntry& e = entries[static_cast<std::size_t>(i)];
    e.name = "com_android_settings_preference_title_" + std::to_string(i);
    e.kind = "color";
    e.value = "#ff" + std::to_string(100000 + i % 900000);
    e.loadedIndex = i;
  }
  replaceEntryRows(&list, std::move(entries));
  if (mode == "most") setEntrySearchText(&list, "title_");
  else if (mode == "few") setEntrySearchText(&list, "title_4242");
  else if (mode == "sort") emit list.horizontalHeader()->sectionClicked(0);
  else if (mode != "plain") {
    std::fprintf(stderr, "no such case: %s\n", mode.c_str());
    return 2;
  }
  application.processEvents();

  QUndoStack stack;
  std::mt19937 random(7);
  for (int s = 0; s < steps; ++s) {
    const int row = static_cast<int>(random() % static_cast<unsigned>(entryRowCount(&list)));
    pushEntryChange(&stack, &list, EntryChange{row, entryRow(&list, row), std::nullopt});
  }
  application.processEvents();

  QElapsedTimer clock;
  clock.start();
  for (int s = 0; s < steps; ++s) stack.undo();
  application.processEvents();
  const double undo = clock.nsecsElapsed() / 1e9;
  if (entryRowCount(&list) != rows) {
    std::fprintf(stderr, "undo left %d rows of %d\n", entryRowCount(&list), rows);
    return 1;
  }
  clock.start();
  for (int s = 0; s < steps; ++s) stack.redo();
  application.processEvents();
  const double redo = clock.nsecsElapsed() / 1e9;
  if (entryRowCount(&list) != rows - steps) {
    std::fprintf(stderr, "redo left %d rows\n", entryRowCount(&list));
    return 1;
  }
  for (int round = argc > 4 ? std::atoi(argv[4]) : 0; round > 0; --round) {
    for (int s = 0; s < steps; ++s) stack.undo();
    for (int s = 0; s < steps; ++s) stack.redo();
    application.processEvents();
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s: undo %d deletes on %d rows: %.4f s; redo: %.4f s (%d rows shown)\n", mode.c_str(), steps, rows,
              undo, redo, list.model()->rowCount());
  std::printf("RESULT %.6f %.6f %ld\n", undo, redo, usage.ru_maxrss);
  return 0;
}
