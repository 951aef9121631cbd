// Exporting a large picture from the 图片 page: `make DIR` writes a project
// whose one picture is an 8000 by 8000 PNG of about 245 MB; `export PROJECT
// OUT [memory]` opens the project in the real main window, clicks 导出 with
// OUT chosen and times it until OUT holds the picture, while a 5 ms timer
// stands for the user's input (its longest wait is how long the window did
// not answer). With `memory` the picture is first replaced, unsaved, by its
// own bytes, so that what is exported is held in memory rather than read.
// `copy FILE OUT` reads the file and writes it on the calling thread, as a
// window that did it in its click handler would.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "bench_window_qt.h"
#include "picture_peer_qt.h"
#include "pictures/picture_page.h"
#include "pictures/picture_tile_model_qt.h"
#include "preview/picture_file_bytes.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/picture_tiles.h"

using namespace quillora;
using bench::peakKiB;
namespace fs = std::filesystem;

namespace {

const char kPicture[] = "com.android.systemui/res/drawable-xxhdpi/bg.png";

int make(const std::string& folder) {
  const fs::path project = fs::path(folder) / "Big";
  const fs::path picture = project / kPicture;
  fs::create_directories(picture.parent_path());
  std::ofstream(project / "description.xml") << "<MIUI-Theme><title>Big</title></MIUI-Theme>";
  // Translucent noise that does not shrink, and a plain band at the right
  // that does: a PNG of about 245 MB.
  QImage image(8000, 8000, QImage::Format_ARGB32);
  QRandomGenerator random(11);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = x < 7650 ? random.generate() | 0x80000000u : 0xFF204060u;
  }
  return image.save(QString::fromStdString(picture.string()), "png") ? 0 : 1;
}

bool holds(const fs::path& file, std::uintmax_t size) {
  std::error_code error;
  return fs::file_size(file, error) == size && !error;
}

int exportOne(int argc, char** argv, const std::string& project, const std::string& out, bool memory) {
  QApplication application(argc, argv);
  AppState state;
  const std::unique_ptr<MainWindow> window = bench::quietMainWindow(state, project);
  int failures = 0;
  window->dialogs.saveFile = [&](const FileDialogRequest&) { return out; };
  window->dialogs.askSave = [](const Text&, const Text&) { return SaveChoice::Discard; };
  window->dialogs.error = [&](const Text&, const Text& text) {
    ++failures;
    std::fprintf(stderr, "failed: %s\n", text.c_str());
  };
  PicturePage& page = bench::openOnPicturePage(application, *window, project, "com.android.systemui");
  PictureTileModel& tiles = test::pictureTiles(page);
  const fs::path source = fs::path(project) / kPicture;
  const std::uintmax_t size = fs::file_size(source);
  if (memory) {
    const PictureItem before = tiles.item(0);
    PictureItem after = before;
    after.content = std::make_shared<const ByteBlock>(readPictureFileBytes(FsPath(source.string())).bytes);
    page.changePictures({0, before, after}, "替换");
  }
  page.selectRow(0);
  application.processEvents();
  fs::remove(out);

  QElapsedTimer clock;
  bench::InputWaitProbe input;
  double exported = -1;
  QTimer watch;
  watch.setInterval(0);
  // The copy is put in place whole, so once it has the picture's size it is done.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (holds(out, size) || failures > 0) {
      exported = clock.nsecsElapsed() / 1e9;
      application.quit();
    }
  });
  // The click comes from the event loop, as the user's does: the handler's own
  // time counts as a wait like any other.
  QTimer::singleShot(20, [&] {
    clock.start();
    control<QPushButton>(&page, "按钮导出图片")->click();
    watch.start();
  });
  input.start();
  application.exec();
  const bool done = failures == 0 && holds(out, size);
  std::printf("exported %.4f s, longest wait for input %.1f ms, %s, peak %ld KiB\n", exported, input.longestSeconds() * 1e3,
              done ? "written" : "NOT written", peakKiB());
  std::printf("RESULT %.6f %.6f %ld\n", exported, input.longestSeconds(), peakKiB());
  return done ? 0 : 1;
}

// Prints "RESULT seconds peakKiB".
int copy(const std::string& file, const std::string& out) {
  QElapsedTimer clock;
  clock.start();
  const PictureFileBytes read = readPictureFileBytes(FsPath(file));
  const bool ok = read.fault == PictureFileFault::None && writeWholeFile(FsPath(out), read.bytes);
  std::printf("RESULT %.6f %ld\n", clock.nsecsElapsed() / 1e9, peakKiB());
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make DIR | export PROJECT OUT [memory] | copy FILE OUT\n", argv[0]);
    return 2;
  }
  const std::string verb = argv[1], path = argv[2];
  if (verb == "make") return make(path);
  if (verb == "copy" && argc >= 4) return copy(path, argv[3]);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (verb == "export" && argc >= 4) return exportOne(argc, argv, path, argv[3], argc >= 5 && std::string(argv[4]) == "memory");
  return 2;
}
