// An 8000 by 8000 wallpaper in the preview: `make DIR` writes a JPEG and a PNG
// project; `show PROJECT` opens one in the real main window and times the
// first paint of the wallpaper while a 5 ms timer stands for the user's input
// (its longest wait is how long the window did not answer); `whole FILE`
// decodes the same file whole on the calling thread, as a plain viewer does.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "picture_peer_qt.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "support/controls.h"

using namespace quillora;
using bench::peakKiB;

namespace {

int make(const std::string& folder) {
  QImage picture(8000, 8000, QImage::Format_RGB32);
  QRandomGenerator random(7);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      row[x] = 0xFF000000u | ((x * 255 / 8000) << 16) | ((y * 255 / 8000) << 8) | (random.generate() & 0x3F);
  }
  for (const char* format : {"jpeg", "png"}) {
    const std::filesystem::path project = std::filesystem::path(folder) / format;
    std::filesystem::create_directories(project / "wallpaper");
    std::ofstream(project / "description.xml") << "<MIUI-Theme><title>Big</title></MIUI-Theme>";
    const QString file = QString::fromStdString((project / "wallpaper" / "default_wallpaper.jpg").string());
    if (!picture.save(file, format, std::string(format) == "png" ? 90 : 92)) return 1;
  }
  return 0;
}

int show(int argc, char** argv, const std::string& project) {
  QApplication application(argc, argv);
  AppState state;
  const std::unique_ptr<MainWindow> window = bench::quietMainWindow(state, project);
  application.processEvents();
  PreviewGroup& group = *window->分组框预览();
  PictureSurface& surface = *control<PictureSurface>(&group, "动画框1");
  QElapsedTimer clock;
  bench::InputWaitProbe input;
  double firstPaint = -1;
  QObject::connect(&group, &PreviewGroup::pictureShown, [&] {
    surface.repaint();
    firstPaint = clock.nsecsElapsed() / 1e9;
    application.quit();
  });
  clock.start();
  input.start();
  openProject(*window, project + "/description.xml");
  // The open itself runs in one handler; what counts is the wait after it.
  const double openSeconds = clock.nsecsElapsed() / 1e9;
  input.restart();
  application.exec();
  const bool shown = surface.hasPicture(state.previewPicture);
  std::printf("open %.4f s, first paint %.4f s, longest wait for input %.1f ms, picture %s, peak %ld KiB\n",
              openSeconds, firstPaint, input.longestSeconds() * 1e3, shown ? "shown" : "NOT shown", peakKiB());
  std::printf("RESULT %.6f %.6f %ld\n", firstPaint, input.longestSeconds(), peakKiB());
  return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make DIR | show PROJECT | whole FILE\n", argv[0]);
    return 2;
  }
  const std::string verb = argv[1], path = argv[2];
  if (verb == "make") return make(path);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (verb == "show") return show(argc, argv, path);
  return bench::decodeWhole(path);
}
