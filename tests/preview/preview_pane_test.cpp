// The preview surface on its own, then the pane inside the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "preview/picture_decoder_qt.h"
#include "preview/picture_fit.h"
#include "app/window_layout_commands.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "support/controls.h"
#include "support/encoded_picture.h"
#include "support/fake_dialogs.h"
#include "support/scratch.h"

namespace quillora {
namespace {

// A failed save is reported, with the format's name, but does not stop the test. A quality of -1
// lets Qt choose its default.
ByteBlock encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
  return ByteBlock(data.begin(), data.end());
}

QImage filled(int w, int h, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(colour);
  return image;
}

// The bytes decoded and made opaque, as the preview's workers read a
// wallpaper, then shown.
void showBytes(PictureSurface& surface, int id, const ByteBlock& bytes) {
  QImage picture = decodePictureWithAlpha(bytes);
  // Bytes that do not decode are still handed on, as a null picture, so the object stays but has
  // nothing to draw. Converting to RGB32 drops the alpha without blending.
  if (!picture.isNull()) picture = picture.convertToFormat(QImage::Format_RGB32);
  surface.setDecodedPicture(id, picture, picture);
}

// One common format with opaque pixels makes whole grabbed images comparable with ==.
QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QRgb grey() { return PictureSurface::backgroundColour().rgb(); }

// Leaves out the alpha, so only colours are compared, and a failure prints them in readable form.
std::string hex(QRgb c) { return QString::number(c & 0xFFFFFF, 16).toStdString(); }

// A hand-made GIF87a of one red pixel, without any transparency.
ByteBlock redGif() {
  // The colour table holds red and blue. The data bytes 44 01 are three codes of 3 bits, low bits
  // first: 4 clears the table, 0 is the red pixel and 5 ends the picture.
  return {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF,
          0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
}

// Two pixels, red then green, as a 24-bit PCX in three planes.
ByteBlock redGreenPcx() {
  ByteBlock b(128, 0);
  // The right edge 1 and bottom edge 0 are inclusive, which gives 2 by 1 pixels, with 2 bytes for
  // each plane's line.
  b[0] = 0x0A, b[1] = 5, b[2] = 1, b[3] = 8, b[8] = 1, b[65] = 3, b[66] = 2;
  // The red plane FF 00, then green 00 FF, then blue 00 00. Each byte is written as a run of one,
  // which FF needs and 00 merely allows.
  for (std::uint8_t v : {0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00}) {
    b.push_back(0xC1);
    b.push_back(v);
  }
  return b;
}

// An icon and a cursor file differ in the type at offset 2, so the change turns one into the other
// with the same pixels.
ByteBlock asCursor(ByteBlock icon) {
  icon[2] = 2;
  return icon;
}

TEST(PictureSurface, IdsIncreaseAndAreNeverReused) {
  PictureSurface surface;
  const int a = surface.createPicture(0, 0);
  const int b = surface.createPicture(5, 6);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);
  surface.destroyPicture(b);
  const int c = surface.createPicture(0, 0);
  EXPECT_GT(c, b);
  // Ids that were never given out or are already destroyed are ignored.
  for (int unknown : {0, -1, b, c + 100}) surface.destroyPicture(unknown);
  // A picture that arrives for a destroyed object must not bring it back; the count of two below
  // would show it.
  showBytes(surface, b, encoded(filled(2, 2, qRgb(1, 2, 3)), "png"));
  ASSERT_EQ(surface.objects().size(), 2u);
  EXPECT_EQ(surface.objects().count(a), 1u);
  EXPECT_EQ(surface.objects().count(c), 1u);
  EXPECT_EQ(surface.objects().at(c).position, QPoint(0, 0));
  surface.destroyPicture(a);
  surface.destroyPicture(c);
  EXPECT_TRUE(surface.objects().empty());
}

// One input for the decoding test, with what the surface should hold afterwards.
struct BytesCase {
  const char* label;
  ByteBlock bytes;
  QSize size;       // empty: the object stays without a picture
  QRgb topLeft = 0;
};

TEST(PictureSurface, DecodesEachFormatByItsLeadingBytes) {
  const QImage blue = filled(3, 2, qRgb(0, 0, 255));
  const ByteBlock icon = encoded(filled(16, 16, qRgb(0, 200, 0)), "ico");
  ByteBlock bmPrefixedPng = encoded(blue, "png");
  // The rest is still a good PNG. Only a decoder that guesses from the whole content would show
  // it.
  bmPrefixedPng[0] = 'B', bmPrefixedPng[1] = 'M';
  ByteBlock zeroWideBmp = encoded(blue, "bmp");
  // Offsets 18 to 21 hold the width in a BMP header.
  zeroWideBmp[18] = zeroWideBmp[19] = zeroWideBmp[20] = zeroWideBmp[21] = 0;
  // The segment announces 16 bytes, but the data ends after its name.
  ByteBlock brokenJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};
  const std::vector<BytesCase> cases = {
      {"jpeg", encoded(filled(8, 8, qRgb(255, 255, 255)), "jpeg", 100), QSize(8, 8), qRgb(255, 255, 255)},
      {"png", encoded(blue, "png"), QSize(3, 2), qRgb(0, 0, 255)},
      {"gif", redGif(), QSize(1, 1), qRgb(255, 0, 0)},
      {"bmp", encoded(blue, "bmp"), QSize(3, 2), qRgb(0, 0, 255)},
      {"icon", icon, QSize(16, 16), qRgb(0, 200, 0)},
      {"cursor", asCursor(icon), QSize(16, 16), qRgb(0, 200, 0)},
      {"pcx", redGreenPcx(), QSize(2, 1), qRgb(255, 0, 0)},
      {"empty", {}, QSize()},
      {"text", {'h', 'e', 'l', 'l', 'o'}, QSize()},
      {"jpeg cut after its header", brokenJpeg, QSize()},
      // The leading bytes decide, never what the rest would be.
      {"png content behind BM", bmPrefixedPng, QSize()},
      {"bmp of zero width", zeroWideBmp, QSize()},
  };
  // Each case gets a surface of its own, so a picture left from an earlier case cannot pass for a
  // decoded one.
  for (const BytesCase& c : cases) {
    PictureSurface surface;
    const int id = surface.createPicture(0, 0);
    showBytes(surface, id, c.bytes);
    const QImage& picture = surface.objects().at(id).picture;
    // An unset QSize counts as empty and marks the cases that must fail. The object exists all the
    // same, so at() above finds it.
    if (c.size.isEmpty()) {
      EXPECT_FALSE(surface.hasPicture(id)) << c.label;
      continue;
    }
    ASSERT_TRUE(surface.hasPicture(id)) << c.label;
    EXPECT_EQ(picture.size(), c.size) << c.label;
    EXPECT_EQ(hex(picture.pixel(0, 0)), hex(c.topLeft)) << c.label;
  }
}

TEST(PictureSurface, DrawsAtPositionUnscaledAndOpaqueOverGrey) {
  PictureSurface surface;
  // Smaller than the second picture, which is therefore cut at the right and bottom edges.
  surface.resize(40, 30);
  // A PNG whose pixels are all fully transparent red: drawn red all the same.
  const int a = surface.createPicture(10, 20);
  showBytes(surface, a, encoded(filled(4, 3, qRgba(255, 0, 0, 0), QImage::Format_ARGB32), "png"));
  // A later object lies above an earlier one, and what passes the edge is cut.
  const int b = surface.createPicture(12, 21);
  showBytes(surface, b, encoded(filled(100, 100, qRgb(0, 0, 255)), "bmp"));
  // An object without a picture at the origin must draw nothing: pixel (0, 0) is still grey below.
  const int empty = surface.createPicture(0, 0);
  showBytes(surface, empty, {'x'});

  const QImage shown = grabbed(surface);
  ASSERT_EQ(shown.size(), QSize(40, 30));
  EXPECT_EQ(hex(shown.pixel(0, 0)), hex(grey()));
  EXPECT_EQ(hex(shown.pixel(9, 20)), hex(grey()));
  EXPECT_EQ(hex(shown.pixel(10, 19)), hex(grey()));
  // The red picture covers x 10 to 13 and y 20 to 22, the blue one all from (12, 21) on. So (12,
  // 20) is still red, (12, 21) lies in both and is blue, and (11, 29) is in neither.
  EXPECT_EQ(hex(shown.pixel(10, 20)), hex(qRgb(255, 0, 0)));
  EXPECT_EQ(hex(shown.pixel(11, 22)), hex(qRgb(255, 0, 0)));
  EXPECT_EQ(hex(shown.pixel(12, 20)), hex(qRgb(255, 0, 0)));
  EXPECT_EQ(hex(shown.pixel(12, 21)), hex(qRgb(0, 0, 255)));
  EXPECT_EQ(hex(shown.pixel(39, 29)), hex(qRgb(0, 0, 255)));
  EXPECT_EQ(hex(shown.pixel(11, 29)), hex(grey()));

  surface.destroyPicture(b);
  // Removing the object has to remove its pixels as well.
  EXPECT_EQ(hex(grabbed(surface).pixel(39, 29)), hex(grey()));
}

// A step is 120 units and the rest is dropped toward zero: 359 gives 2 and -359 gives -2, not -3.
// A turn below one step is still reported, as 0.
TEST(PictureSurface, WheelReportsWholeStepsTruncatedTowardZero) {
  PictureSurface surface;
  surface.resize(50, 50);
  std::vector<int> steps;
  QObject::connect(&surface, &PictureSurface::wheelSteps, [&](int s) { steps.push_back(s); });
  for (int delta : {120, 240, -120, 60, -60, 359, -359, 0}) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&surface, &event);
  }
  // A plain sideways turn must not be reported: the list below has nine entries, eight for the
  // loop and one for the wheel with Alt.
  QWheelEvent sideways(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
  QApplication::sendEvent(&surface, &sideways);
  // Qt hands the wheel with Alt held over as a sideways one; it scrolls all the same.
  QWheelEvent withAlt(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(-240, 0), Qt::NoButton, Qt::AltModifier,
                      Qt::NoScrollPhase, false);
  QApplication::sendEvent(&surface, &withAlt);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, -1, 0, 0, 2, -2, 0, -2}));
}

// The pane inside the main window, on projects made by the tests.
class PreviewPane : public ::testing::Test {
 protected:
  // Nothing leaves the test: the program folder lies in the scratch folder, dialogs are faked and
  // starting a process does nothing.
  void SetUp() override {
    MainWindowSetup setup;
    setup.programFolder = scratch / "program";
    std::filesystem::create_directories(setup.programFolder);
    setup.dialogs = fake.dialogs();
    setup.startProcess = [](const FsPath&, const std::vector<FsPath>&) {};
    window = std::make_unique<MainWindow>(state, std::move(setup));
    // A maximised window would not keep the size set next, and the tests rely on the room that
    // 1024 by 730 gives.
    window->setWindowState(Qt::WindowNoState);
    window->resize(1024, 730);
    window->show();
    QApplication::processEvents();
    // A window without usable height would make the later size checks fail in confusing ways, so
    // it is caught here.
    ASSERT_GT(window->clientHeight(), 200);
  }

  // Writes the bytes under the .jpg name whatever format they are in. With a null pointer the
  // project folder exists but has no wallpaper.
  Text project(const std::string& name, const ByteBlock* wallpaper) {
    const std::string folder = scratch / name;
    std::filesystem::create_directories(folder);
    if (wallpaper)
      test::writeBytes(std::filesystem::path(folder) / "wallpaper" / "default_wallpaper.jpg",
                       std::string(wallpaper->begin(), wallpaper->end()));
    return folder;
  }

  // What refreshing a project does for the pane: load, then lay out.
  void show(const Text& folder) {
    // After this returns, loading has ended, so a test may grab the surface at once.
    state.projectFolder = folder;
    loadPreview(*window->分组框预览(), window->services);
    layoutMainWindow(*window);
    settle();
  }

  // The picture is decoded on a worker; the surface shows it once it is back.
  void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return !window->分组框预览()->loading(); }, 10000)); }

  PictureSurface& surface() { return *control<PictureSurface>(window->分组框预览(), "动画框1"); }
  QScrollBar& bar() { return *control<QScrollBar>(window->分组框预览(), "纵向滚动条1"); }

  // Members are destroyed in reverse order, so the window goes before the state it was built on
  // and before its folder.
  test::ScratchFolder scratch;
  test::FakeDialogs fake;
  AppState state;
  std::unique_ptr<MainWindow> window;
};

TEST_F(PreviewPane, ALargeJpegShowsItsTopLeftPart) {
  // Four quadrants of different colours, so that any offset or scaling shows.
  QImage picture(1080, 1920, QImage::Format_RGB32);
  // Red changes at column 480 and green at row 800, just past the part that should show, while
  // blue changes from pixel to pixel and gives away a shift by one.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      picture.setPixel(x, y, qRgb(x < 480 ? 200 : 20, y < 800 ? 180 : 40, (x * 7 + y * 3) % 256));
  const ByteBlock jpeg = encoded(picture, "jpeg", 95);
  ASSERT_FALSE(window->分组框预览()->isVisible());
  show(project("large", &jpeg));

  EXPECT_FALSE(window->分组框预览()->isHidden());
  ASSERT_EQ(surface().size(), QSize(480, 800));
  ASSERT_EQ(surface().objects().size(), 1u);
  EXPECT_EQ(surface().objects().begin()->first, state.previewPicture);
  EXPECT_EQ(surface().objects().begin()->second.position, QPoint(0, 0));
  // JPEG is lossy, so the drawn colours are no guide to the exact result. Qt's own decoding of the
  // same bytes is, and allows the exact comparison below.
  const QImage decoded = QImage::fromData(QByteArray(reinterpret_cast<const char*>(jpeg.data()),
                                                     static_cast<qsizetype>(jpeg.size())),
                                          "jpeg")
                             .convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(decoded.size(), QSize(1080, 1920));
  EXPECT_EQ(grabbed(surface()), decoded.copy(0, 0, 480, 800));
}

TEST_F(PreviewPane, WallpaperContentDecidesNotTheFileName) {
  const ByteBlock png = encoded(filled(320, 480, qRgb(10, 120, 230)), "png");
  show(project("png", &png));
  QImage shown = grabbed(surface());
  // The last pixel of the 320 by 480 picture, then its neighbours to the right and below, which
  // must be grey: the picture is not enlarged to the surface.
  EXPECT_EQ(hex(shown.pixel(319, 479)), hex(qRgb(10, 120, 230)));
  EXPECT_EQ(hex(shown.pixel(320, 479)), hex(grey()));
  EXPECT_EQ(hex(shown.pixel(0, 480)), hex(grey()));

  const ByteBlock text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  show(project("text", &text));
  ASSERT_EQ(surface().objects().size(), 1u);
  EXPECT_FALSE(surface().hasPicture(state.previewPicture));
  // Grey, with a note in the middle that says why.
  EXPECT_EQ(surface().note(), "无法显示壁纸");
  shown = grabbed(surface());
  // The top 300 and the bottom 300 of the 800 rows must be plain grey, so the note can lie only in
  // the 200 between.
  EXPECT_EQ(shown.copy(0, 0, 480, 300), filled(480, 300, grey()));
  EXPECT_EQ(shown.copy(0, 500, 480, 300), filled(480, 300, grey()));
}

// Pixels of the note's text: anything on the surface's middle row that is
// neither the grey nor the picture.
int notePixels(const QImage& shown) {
  // Looks at a band of 20 rows around the middle. A small picture at the top-left corner does not
  // reach it, so it adds nothing to the count.
  int count = 0;
  for (int y = shown.height() / 2 - 10; y < shown.height() / 2 + 10; ++y)
    for (int x = 0; x < shown.width(); ++x) count += shown.pixel(x, y) != grey();
  return count;
}

TEST_F(PreviewPane, AMissingOrUndecodableWallpaperSaysSoAndAGoodOneSaysNothing) {
  struct Case {
    const char* label;
    std::optional<ByteBlock> wallpaper;
    const char* note;
  };
  // The order matters: a good picture comes between two missing ones, so the note has to be both
  // cleared and set again.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, "壁纸不存在"},
      {"not a picture", ByteBlock{'G', 'I', 'F', '8', '9', 'a', 0}, "无法显示壁纸"},
      {"empty", ByteBlock{}, "无法显示壁纸"},
      {"a picture", encoded(filled(4, 4, qRgb(0, 90, 0)), "png"), ""},
      {"missing again", std::nullopt, "壁纸不存在"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a new folder, so no wallpaper of an earlier case can be found.
    show(project("p" + std::to_string(n++), c.wallpaper ? &*c.wallpaper : nullptr));
    EXPECT_EQ(surface().note(), QString::fromUtf8(c.note));
    const int drawn = notePixels(grabbed(surface()));
    // The character tested is the first of the note, so an empty note means that nothing may be
    // drawn in the band.
    if (*c.note)
      EXPECT_GT(drawn, 20);
    else
      EXPECT_EQ(drawn, 0);
  }
  // A folder of the wallpaper's name exists but reads as nothing.
  const Text folder = project("folder", nullptr);
  // A folder under the file's name is there, so the note must not say that the wallpaper is
  // missing.
  std::filesystem::create_directories(std::filesystem::path(folder) / "wallpaper" / "default_wallpaper.jpg");
  show(folder);
  EXPECT_EQ(surface().note(), "无法显示壁纸");
}

TEST_F(PreviewPane, FittingScalesTheWholeWallpaperToTheVisibleAreaAndBack) {
  // Four quadrants, each of its own colour.
  QImage picture(1080, 1920, QImage::Format_RGB32);
  const QRgb quadrant[2][2] = {{qRgb(200, 0, 0), qRgb(0, 200, 0)}, {qRgb(0, 0, 200), qRgb(200, 200, 0)}};
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, quadrant[y >= 960][x >= 540]);
  // PNG keeps the pixels exactly, so grabbed images can be compared for equality.
  const ByteBlock png = encoded(picture, "png");
  // This is exactly the top-left quadrant of the picture, so unscaled only its red shows, and
  // fitted all four colours do.
  setPreviewSize(*window, 540, 960);  // taller than the window
  show(project("tall", &png));
  ASSERT_FALSE(window->菜单适应窗口->isChecked());
  ASSERT_EQ(surface().size(), QSize(540, 960));
  EXPECT_EQ(grabbed(surface()), picture.copy(0, 0, 540, 960));

  struct Probe {
    int x, y;
    QRgb colour;
  };
  // Compares single pixels and names the position that differs.
  auto check = [&](const QImage& image, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) EXPECT_EQ(hex(image.pixel(p.x, p.y)), hex(p.colour)) << p.x << "," << p.y;
  };
  // Fitting, the surface is the whole visible area, nothing scrolls, and the
  // picture fills it as far as its shape allows, grey beside it.
  auto checkFitted = [&] {
    // Takes the size from the surface itself, so the same check serves after each change of the
    // window.
    const QSize room = surface().size();
    EXPECT_EQ(room, control<QWidget>(window->分组框预览(), "画板预览区")->size());
    EXPECT_FALSE(bar().isVisible());
    EXPECT_EQ(surface().y(), 0);
    const PictureFit fit = fitPicture(1080, 1920, room.width(), room.height());
    ASSERT_GT(fit.width, 0);
    // Turns fractions of the fitted picture into surface coordinates. The probes near 0.02 and
    // 0.98 lie close to the corners and show a picture that is cut or too small.
    auto at = [&](double fx, double fy, QRgb colour) {
      return Probe{fit.x + int(fx * fit.width), fit.y + int(fy * fit.height), colour};
    };
    const QImage shown = grabbed(surface());
    check(shown, {at(0.25, 0.25, quadrant[0][0]), at(0.75, 0.25, quadrant[0][1]), at(0.25, 0.75, quadrant[1][0]),
                  at(0.75, 0.75, quadrant[1][1]), at(0.02, 0.98, quadrant[1][0]), at(0.98, 0.02, quadrant[0][1])});
    // There is a bar only on the sides where the shape leaves room. The probes are the first
    // pixels outside the picture, so an error of one pixel shows.
    if (fit.x > 0) check(shown, {{fit.x - 1, room.height() / 2, grey()}, {fit.x + fit.width, room.height() / 2, grey()}});
    if (fit.y > 0) check(shown, {{room.width() / 2, fit.y - 1, grey()}, {room.width() / 2, fit.y + fit.height, grey()}});
  };
  window->菜单适应窗口->trigger();
  ASSERT_TRUE(window->菜单适应窗口->isChecked());
  // The fitted surface takes the height of the window's inside less 60, instead of the preview
  // size set above.
  EXPECT_EQ(surface().height(), window->clientHeight() - 60);
  checkFitted();
  // A lower window, and a preview the user narrowed: it fits again.
  window->resize(window->width(), window->height() - 100);
  window->previewPaneWidth = 300;
  layoutMainWindow(*window);
  // The surface is 16 narrower than the pane, here 284.
  EXPECT_EQ(surface().width(), 300 - 16);
  checkFitted();

  const ByteBlock wide = encoded(filled(60, 30, qRgb(0, 0, 120)), "png");
  show(project("wide", &wide));
  EXPECT_TRUE(window->菜单适应窗口->isChecked()) << "a new project keeps the choice";
  const QImage shown = grabbed(surface());
  // The 60 by 30 picture grows to 284 by 142 and is centred in the height, so the leftmost pixel
  // of the middle row must be blue.
  EXPECT_EQ(hex(shown.pixel(0, surface().height() / 2)), hex(qRgb(0, 0, 120))) << "a small picture grows to the width";

  // Off again: the unscaled picture at the top-left corner of a surface of the preview size.
  window->菜单适应窗口->trigger();
  // The preview size set at the start was kept while fitting was on.
  EXPECT_EQ(surface().size(), QSize(540, 960));
  // The last pixel of the 60 by 30 picture is (59, 29); one further right or down is grey.
  check(grabbed(surface()), {{0, 0, qRgb(0, 0, 120)}, {59, 29, qRgb(0, 0, 120)}, {60, 29, grey()}, {0, 30, grey()}});
}

// Too narrow for the edit group, the preview shows alone; given room again,
// both come back.
TEST_F(PreviewPane, TheWindowsRoomDecidesWhichGroupsShow) {
  const ByteBlock png = encoded(filled(10, 10, qRgb(255, 0, 0)), "png");
  show(project("room", &png));
  struct Case {
    const char* label;
    QSize size;
    bool preview, edit;
  };
  // Going back to the first size shows that a hidden group returns and that the narrow state
  // leaves nothing behind.
  for (const Case& c : std::vector<Case>{{"room for both", {1024, 730}, true, true},
                                        {"narrow", {560, 730}, true, false},
                                        {"room again", {1024, 730}, true, true}}) {
    SCOPED_TRACE(c.label);
    window->resize(c.size);
    layoutMainWindow(*window);
    // isHidden tells whether the group itself was hidden, whatever its parents are doing.
    EXPECT_EQ(!window->分组框预览()->isHidden(), c.preview);
    EXPECT_EQ(!window->分组框编辑()->isHidden(), c.edit);
  }
}

TEST_F(PreviewPane, ASecondProjectRemovesTheFirstOnesPicture) {
  const ByteBlock first = encoded(filled(10, 10, qRgb(255, 0, 0)), "png");
  show(project("first", &first));
  const int firstId = state.previewPicture;
  ASSERT_TRUE(surface().hasPicture(firstId));

  show(project("bare", nullptr));
  // With no wallpaper the old object is removed but no new one is made, so the state still holds
  // the first id.
  EXPECT_TRUE(surface().objects().empty());
  EXPECT_EQ(state.previewPicture, firstId);
  EXPECT_FALSE(window->分组框预览()->isHidden());

  const ByteBlock second = encoded(filled(10, 10, qRgb(0, 255, 0)), "png");
  show(project("second", &second));
  ASSERT_EQ(surface().objects().size(), 1u);
  // Ids are not used again, so a larger one proves that a new object was made and the old one not
  // filled again.
  EXPECT_GT(state.previewPicture, firstId);
  EXPECT_EQ(hex(grabbed(surface()).pixel(5, 5)), hex(qRgb(0, 255, 0)));
}

TEST_F(PreviewPane, ReopeningReadsTheFileAnewAtTheTop) {
  const ByteBlock red = encoded(filled(10, 10, qRgb(255, 0, 0)), "png");
  const Text folder = project("again", &red);
  show(folder);
  ASSERT_TRUE(bar().isEnabled());
  // Two steps down move the surface up by 60, so a step is 30 pixels.
  scrollPreviewByWheel(*window->分组框预览(), -2);
  ASSERT_EQ(surface().y(), -60);

  const ByteBlock blue = encoded(filled(10, 10, qRgb(0, 0, 255)), "png");
  // The same path gets new content, so a picture remembered by its path would still show red.
  test::writeBytes(std::filesystem::path(folder) / "wallpaper" / "default_wallpaper.jpg",
                   std::string(blue.begin(), blue.end()));
  show(folder);
  EXPECT_EQ(surface().y(), 0);
  EXPECT_EQ(bar().value(), 0);
  EXPECT_EQ(hex(grabbed(surface()).pixel(0, 0)), hex(qRgb(0, 0, 255)));
}

TEST_F(PreviewPane, WheelStepsStayWithinTheScrollRange) {
  struct Case {
    int position, steps, expected;
  };
  // The bar is set by hand so that the test does not depend on the window's height.
  bar().setEnabled(true);
  bar().setRange(0, 180);
  // A step is 30 and the result is held between 0 and 180: 10 up by one would be -20 and gives 0,
  // 170 down by one would be 200 and gives 180. The huge counts must end at the limits too.
  for (const Case& c : std::vector<Case>{{10, 1, 0}, {170, -1, 180}, {100, 1, 70}, {100, -2, 160}, {90, 0, 90},
                                         {0, 1, 0}, {180, -5, 180}, {50, 1000000, 0}, {50, -1000000, 180}}) {
    bar().setValue(c.position);
    surface().move(0, 7);  // a stale top, which the step sets right again
    scrollPreviewByWheel(*window->分组框预览(), c.steps);
    EXPECT_EQ(bar().value(), c.expected) << c.position << " by " << c.steps;
    EXPECT_EQ(surface().y(), -c.expected) << c.position << " by " << c.steps;
  }

  bar().setValue(40);
  surface().move(0, -40);
  // A disabled bar means that there is nothing to scroll, so a step must leave both the value and
  // the surface alone.
  bar().setEnabled(false);
  scrollPreviewByWheel(*window->分组框预览(), 1);
  EXPECT_EQ(bar().value(), 40);
  EXPECT_EQ(surface().y(), -40);
}

TEST_F(PreviewPane, WheelOverTheSurfaceAndUserScrollingMoveIt) {
  bar().setEnabled(true);
  bar().setRange(0, 180);
  auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&surface(), &event);
  };
  // A turn toward the user is negative and scrolls down, so the value rises by 30 and the surface
  // goes to -30.
  wheel(-120);
  EXPECT_EQ(bar().value(), 30);
  EXPECT_EQ(surface().y(), -30);
  // Half a step is reported as 0 and must move nothing.
  wheel(60);
  EXPECT_EQ(bar().value(), 30);

  // triggerAction does what a key or a click on the bar would. The single step is 1 and the page
  // step 10, hence 31 and then 41.
  bar().triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(surface().y(), -31);
  bar().triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(surface().y(), -41);
  bar().triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(surface().y(), -180);
  // While the slider is held down a new position counts as dragging, and the surface has to follow
  // it at once.
  bar().setSliderDown(true);
  bar().setSliderPosition(77);
  EXPECT_EQ(surface().y(), -77);
  bar().setSliderDown(false);

  // A position the program sets does not move the surface.
  bar().setValue(5);
  EXPECT_EQ(surface().y(), -77);
  // The value 5 lies inside the new range, so the bar has no cause to change it either.
  bar().setRange(0, 20);
  EXPECT_EQ(surface().y(), -77);
}

TEST_F(PreviewPane, APictureBeyondTheMemoryBoundSaysItIsTooLarge) {
  // Only the header claims this size; the file is small. Decoded at four bytes a pixel it would
  // need 3.6 GB.
  const std::string claimed = test::pngClaiming(30000, 30000);
  const ByteBlock huge(claimed.begin(), claimed.end());
  show(project("huge", &huge));
  EXPECT_FALSE(surface().hasPicture(state.previewPicture));
  EXPECT_EQ(surface().note(), "壁纸过大，无法显示");
  EXPECT_GT(notePixels(grabbed(surface())), 20);
}

// Larger than any surface: the corner shows at its own size, and fitting
// shows the whole picture, not only the corner kept.
TEST_F(PreviewPane, AVeryLargeWallpaperShowsItsCornerAndFitsWhole) {
  QImage picture(4400, 2200, QImage::Format_RGB32);
  // Red and blue halves meet at column 2200, far outside the surface, so unscaled nothing but red
  // may show.
  const QRgb left = qRgb(200, 0, 0), right = qRgb(0, 0, 200);
  picture.fill(left);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 2200; x < picture.width(); ++x) picture.setPixel(x, y, right);
  const ByteBlock jpeg = encoded(picture, "jpeg", 95);
  show(project("wide", &jpeg));
  const QImage corner = grabbed(surface());
  // The first and the last pixel of the 480 by 800 surface. The tolerance allows for JPEG loss.
  for (QPoint at : {QPoint(0, 0), QPoint(479, 799)}) {
    EXPECT_NEAR(qRed(corner.pixel(at)), 200, 24) << "unscaled, the surface is all of the left half";
    EXPECT_LT(qBlue(corner.pixel(at)), 24);
  }

  window->菜单适应窗口->trigger();
  const QImage fitted = grabbed(surface());
  // 4400 by 2200 fits 480 by 800 as 480 by 240, centred at 280.
  EXPECT_NEAR(qRed(fitted.pixel(100, 400)), 200, 24);
  // Columns 100 and 380 lie on either side of the middle. If only the kept corner had been fitted,
  // both would be red.
  EXPECT_NEAR(qBlue(fitted.pixel(380, 400)), 200, 24) << "the right half is in the fitted picture";
  EXPECT_EQ(hex(fitted.pixel(240, 100)), hex(grey()));
  window->菜单适应窗口->trigger();
}

TEST_F(PreviewPane, TheSelectorShowsTheLockScreenAndPreviewPictures) {
  const ByteBlock wallpaper = encoded(filled(10, 10, qRgb(255, 0, 0)), "png");
  const Text folder = project("many", &wallpaper);
  const std::filesystem::path root(folder);
  auto write = [&](const std::string& name, const ByteBlock& bytes) {
    test::writeBytes(root / name, std::string(bytes.begin(), bytes.end()));
  };
  // The PNG lock wallpaper loses to a JPEG one; the preview pictures come by
  // name, in either letter case; other files are no preview pictures.
  write("wallpaper/default_lock_wallpaper.png", encoded(filled(10, 10, qRgb(9, 9, 9)), "png"));
  // Green against the PNG's near black, so the colour shown tells which of the two files was
  // taken.
  write("wallpaper/default_lock_wallpaper.jpg", encoded(filled(10, 10, qRgb(0, 255, 0)), "jpeg", 100));
  write("preview/preview_b.jpg", encoded(filled(10, 10, qRgb(0, 0, 255)), "jpeg", 100));
  // Not a picture in spite of its name. It has to be listed all the same, as the list goes by
  // names and the content is met only when it is shown.
  write("preview/PREVIEW_A.PNG", ByteBlock{'n', 'o', 'p', 'e'});
  write("preview/notes.txt", ByteBlock{'x'});
  write("preview/preview_c.gif", redGif());
  show(folder);
  QComboBox& selector = *control<QComboBox>(window->分组框预览(), "组合框预览图片");
  QStringList items;
  for (int i = 0; i < selector.count(); ++i) items << selector.itemText(i);
  // Both lock screen files make one entry, and the GIF and the text file make none.
  EXPECT_EQ(items, QStringList({"壁纸", "锁屏壁纸", "preview/PREVIEW_A.PNG", "preview/preview_b.jpg"}));
  EXPECT_EQ(selector.currentIndex(), 0);
  EXPECT_GE(selector.x() + selector.width(), 0);
  EXPECT_FALSE(selector.isHidden());

  // PageDown and PageUp step through them, with the focus anywhere in the group.
  auto key = [&](int code) {
    // The key goes to the surface and not to the selector, so it must be handled for the whole
    // group.
    surface().setFocus();
    QTest::keyClick(&surface(), static_cast<Qt::Key>(code));
    settle();
  };
  struct Step {
    int key;
    int index;
    QRgb colour;
    const char* note;
  };
  // The third PageDown reaches the last entry and the fourth stays there: stepping does not wrap
  // round. Stepping back shows that the note returns after a good picture cleared it.
  for (const Step& step : std::vector<Step>{{Qt::Key_PageDown, 1, qRgb(0, 255, 0), ""},
                                           {Qt::Key_PageDown, 2, grey(), "无法显示preview/PREVIEW_A.PNG"},
                                           {Qt::Key_PageDown, 3, qRgb(0, 0, 255), ""},
                                           {Qt::Key_PageDown, 3, qRgb(0, 0, 255), ""},
                                           {Qt::Key_PageUp, 2, grey(), "无法显示preview/PREVIEW_A.PNG"}}) {
    key(step.key);
    EXPECT_EQ(selector.currentIndex(), step.index);
    EXPECT_EQ(surface().note(), QString::fromUtf8(step.note)) << step.index;
    const QRgb shown = grabbed(surface()).pixel(5, 5);
    // Green and blue are enough to tell the expected colours and the grey apart; the tolerance of
    // 8 allows for JPEG loss.
    EXPECT_NEAR(qGreen(shown), qGreen(step.colour), 8) << step.index;
    EXPECT_NEAR(qBlue(shown), qBlue(step.colour), 8) << step.index;
  }
  // Choosing in the selector shows that one; a new open starts at the wallpaper again.
  selector.setCurrentIndex(0);
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself.
  emit selector.activated(0);
  settle();
  EXPECT_EQ(hex(grabbed(surface()).pixel(5, 5)), hex(qRgb(255, 0, 0)));

  // Both files have to go, since either one would serve as the lock wallpaper.
  std::filesystem::remove(root / "wallpaper" / "default_lock_wallpaper.jpg");
  std::filesystem::remove(root / "wallpaper" / "default_lock_wallpaper.png");
  show(folder);
  key(Qt::Key_PageDown);
  // The entry can still be reached without a file and then says that the lock wallpaper does not
  // exist, with no object left on the surface.
  EXPECT_EQ(surface().note(), "锁屏壁纸不存在");
  EXPECT_TRUE(surface().objects().empty());
}

}  // namespace
}  // namespace quillora
