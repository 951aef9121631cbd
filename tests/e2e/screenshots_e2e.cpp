// Pictures of the real program for the README, taken from the X server's own
// screen. Not a test: scripts/screenshots runs it on purpose.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <cstdlib>

#include "app/application_qt.h"
#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/package_commands.h"
#include "app/window_layout_commands.h"
#include "package/pack_window.h"
#include "package/unpack_window.h"
#include "styles/entry_editing_commands.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/scratch.h"

namespace quillora {
namespace {

using test::ScratchFolder;
using test::writeBytes;

// Runs the event loop for ms milliseconds instead of sleeping, so repaints, timers and queued
// signals from the previous step are handled before the next one. processEvents returns early when
// nothing is pending, so the loop keeps polling until the clock runs out.
void settle(int ms = 400) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Grabs the whole screen and, when a window is given, cuts out its frame with 8 pixels of
// surroundings on each side. A failed save marks the test as failed, but ASSERT_TRUE returns from
// this function alone, so the later pictures are still taken.
void shoot(const QString& name, QWidget* window = nullptr) {
  settle();
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap picture = screen->grabWindow(0);
  if (window) picture = picture.copy(window->frameGeometry().adjusted(-8, -8, 8, 8));
  // The default is relative to the working directory, and the folder has to exist already because
  // save creates none.
  const QString folder = qEnvironmentVariable("QUILLORA_SCREENSHOTS", "docs/screenshots");
  ASSERT_TRUE(picture.save(folder + "/" + name + ".png")) << name.toStdString();
}

// In C++20 a u8 literal is made of char8_t and does not convert to std::string, so the bytes are
// copied across unchanged.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

void makeProject(const std::filesystem::path& project) {
  writeBytes(project / "description.xml", utf8(
             u8"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
             u8"    <title>晚霞</title>\r\n    <author>Quillora</author>\r\n    <version>1.2</version>\r\n"
             u8"    <uiVersion>5</uiVersion>\r\n    <resolution>1080-1920</resolution>\r\n</MIUI-Theme>"));
  QImage wallpaper(1080, 1920, QImage::Format_RGB32);
  QPainter painter(&wallpaper);
  // The middle stop falls at row 1056 (0.55 of 1920), between the sun, which spans rows 790 to
  // 1010, and the dark ground, which fills row 1150 to the bottom edge.
  QLinearGradient sky(0, 0, 0, 1920);
  sky.setColorAt(0, QColor(30, 40, 110));
  sky.setColorAt(0.55, QColor(230, 110, 90));
  sky.setColorAt(1, QColor(250, 200, 120));
  painter.fillRect(wallpaper.rect(), sky);
  painter.setBrush(QColor(255, 230, 170));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPoint(300, 900), 110, 110);
  painter.setBrush(QColor(40, 30, 60));
  painter.drawRect(0, 1150, 1080, 770);
  painter.end();
  // QImage::save creates no folders, so this one has to exist first.
  std::filesystem::create_directories(project / "wallpaper");
  wallpaper.save(QString::fromStdString((project / "wallpaper/default_wallpaper.jpg").string()), "JPG");
  writeBytes(project / "com.android.contacts/theme_values.xml", utf8(
             u8"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI_Theme_Values>\r\n"
             u8"    <color name=\"header_background\">#ff1e286e</color>\r\n"
             u8"    <color name=\"accent\">#E66E5A</color>\r\n"
             u8"    <color name=\"list_divider\">#40ffffff</color>\r\n"
             u8"    <color name=\"primary_text\">#fff</color>\r\n"
             u8"    <dimen name=\"list_item_height\">64dp</dimen>\r\n"
             u8"    <bool name=\"show_avatars\">true</bool>\r\n"
             u8"    <string name=\"greeting\">晚上好</string>\r\n"
             u8"    <integer name=\"columns\">3</integer>\r\n"
             u8"    <color name=\"status_bar\" package=\"android\">#ff000000</color>\r\n"
             u8"</MIUI_Theme_Values>"));
  for (const char* other : {"framework-res", "com.android.mms", "com.android.systemui"})
    std::filesystem::create_directories(project / other);
}

// The DISABLED_ prefix makes GoogleTest skip this unless disabled tests are asked for. The
// pictures build on one another: each step starts from the window state the previous one left.
TEST(Screenshots, DISABLED_ForTheReadme) {
  ScratchFolder dir;
  // scripts/screenshots names a folder like a user's own, for the paths the pictures show.
  const char* shownFolder = std::getenv("QUILLORA_SCREENSHOTS_PROGRAM_FOLDER");
  // An empty variable counts as unset. With /home/user/Quillora the project becomes
  // /home/user/Quillora/themes/dusk and the packages go to /home/user; otherwise everything stays
  // in the scratch folder.
  const std::string programFolder = shownFolder && *shownFolder ? std::string(shownFolder) : dir / "program";
  std::filesystem::create_directories(programFolder + "/themes");
  const auto project = std::filesystem::path(programFolder) / "themes/dusk";
  makeProject(project);
  // Packages lie where a user keeps them: beside the program folder, in the home folder.
  const std::filesystem::path packages = shownFolder && *shownFolder
                                             ? std::filesystem::path(programFolder).parent_path()
                                             : dir.path();
  writeBytes(packages / "broken.mtz", "not a package");

  AppState state;
  auto owned = showProgramWindow(state, programFolder);
  MainWindow& window = *owned;
  shoot("main_window_empty");

  openProject(window, (project / "description.xml").string());
  shoot("project_open");

  // 适应窗口 with the preview narrowed: the whole wallpaper in what is left of it.
  window.previewPaneWidth = 360;
  window.菜单适应窗口->trigger();
  settle();
  shoot("preview_fitted");
  window.菜单适应窗口->trigger();
  setPreviewSize(window, 480, 800);

  window.选择夹1()->setCurrentIndex(1);
  StylePage& style = *window.页样式编辑();
  QComboBox* selector = control<QComboBox>(&style, "组合框样式目录");
  selector->setCurrentIndex(selector->findText("com.android.contacts"));
  // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
  // the values are loaded by a direct call.
  loadStyleValues(style, window.services);
  control<QTableView>(&style, "超级列表框样式条目")->selectRow(1);
  shoot("style_entries");

  editStyleEntry(style, window.services);
  settle();
  shoot("entry_dialog");
  // topLevelWidgets returns its own list, so closing a dialog inside the loop does not disturb the
  // iteration.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<EntryWindow*>(w)) dialog->close();

  auto* unpack = makeUnpackWindow(window, (packages / "broken.mtz").string());
  unpack->show();
  // A fixed wait, not a condition: with the 400 ms inside shoot, the picture shows whatever the
  // window has reached after about 1.2 seconds.
  settle(800);
  shoot("unpack_window", unpack);
  control<QPushButton>(unpack, "按钮关闭")->click();

  auto* pack = makePackWindow(window, (packages / "dusk.mtz").string());
  pack->show();
  settle(1500);
  shoot("pack_window", pack);
  control<QPushButton>(pack, "按钮关闭")->click();
  // Lets the closing be handled while the main window, the state and the scratch folder still
  // exist.
  settle();
}

}  // namespace
}  // namespace quillora
