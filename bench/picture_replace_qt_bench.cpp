// Replacing a small picture on the 图片 page with a large PNG: `make DIR`
// writes a project of one 64 by 64 picture and, beside it, an 8000 by 8000
// PNG; `replace PROJECT FILE` opens the project in the real main window,
// clicks 替换 with that file chosen and the size question answered Yes, and
// times it until the tile holds the new picture, while a 5 ms timer stands for
// the user's input (its longest wait is how long the window did not answer);
// `whole FILE` reads and decodes the same file on the calling thread.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "picture_peer_qt.h"
#include "pictures/picture_page.h"
#include "pictures/picture_tile_model_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/picture_tiles.h"

using namespace quillora;
using bench::peakKiB;

namespace {

int make(const std::string& folder) {
  const std::filesystem::path project = std::filesystem::path(folder) / "Big";
  const std::filesystem::path pictures = project / "com.android.systemui" / "res" / "drawable-xxhdpi";
  std::filesystem::create_directories(pictures);
  std::ofstream(project / "description.xml") << "<MIUI-Theme><title>Big</title></MIUI-Theme>";
  QImage small(64, 64, QImage::Format_ARGB32);
  small.fill(qRgba(10, 20, 30, 200));
  if (!small.save(QString::fromStdString((pictures / "bg.png").string()), "png")) return 1;
  // Translucent noise that does not shrink, and a plain band at the right
  // that does: a PNG of about 245 MB.
  QImage picture(8000, 8000, QImage::Format_ARGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] = x < 7650 ? random.generate() | 0x80000000u : 0xFF204060u;
  }
  return picture.save(QString::fromStdString((std::filesystem::path(folder) / "chosen.png").string()), "png") ? 0 : 1;
}

int replace(int argc, char** argv, const std::string& project, const std::string& chosen) {
  QApplication application(argc, argv);
  AppState state;
  const std::unique_ptr<MainWindow> window = bench::quietMainWindow(state, project);
  int questions = 0, refusals = 0;
  window->dialogs.openFile = [&](const FileDialogRequest&) { return chosen; };
  window->dialogs.question = [&](const Text&, const Text&, bool) { return ++questions > 0; };
  window->dialogs.askSave = [](const Text&, const Text&) { return SaveChoice::Discard; };
  window->dialogs.warning = [&](const Text&, const Text& text) {
    ++refusals;
    std::fprintf(stderr, "refused: %s\n", text.c_str());
  };
  PicturePage& page = bench::openOnPicturePage(application, *window, project, "com.android.systemui");
  PictureTileModel& tiles = test::pictureTiles(page);
  page.selectRow(0);
  application.processEvents();

  QElapsedTimer clock;
  bench::InputWaitProbe input;
  double replaced = -1;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (page.undoStack->count() > 0 || refusals > 0) {
      replaced = clock.nsecsElapsed() / 1e9;
      application.quit();
    }
  });
  // The click comes from the event loop, as the user's does: the handler's own
  // time counts as a wait like any other.
  QTimer::singleShot(20, [&] {
    clock.start();
    control<QPushButton>(&page, "按钮替换图片")->click();
    watch.start();
  });
  input.start();
  application.exec();
  const bool done = page.undoStack->count() == 1 && tiles.item(0).content;
  std::printf("replaced %.4f s, longest wait for input %.1f ms, questions %d, %s, peak %ld KiB\n", replaced,
              input.longestSeconds() * 1e3, questions, done ? "replaced" : "NOT replaced", peakKiB());
  std::printf("RESULT %.6f %.6f %ld\n", replaced, input.longestSeconds(), peakKiB());
  return done && questions == 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make DIR | replace PROJECT FILE | whole FILE\n", argv[0]);
    return 2;
  }
  const std::string verb = argv[1], path = argv[2];
  if (verb == "make") return make(path);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (verb == "replace" && argc >= 4) return replace(argc, argv, path, argv[3]);
  return bench::decodeWhole(path);
}
