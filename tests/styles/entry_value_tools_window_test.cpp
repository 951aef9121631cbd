// The entry dialog's helpers for the value: the colour picker, the warning
// line and the picture of a drawable, on a component made by the test.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/open_project_commands.h"
#include "project/encoding.h"
#include "shell/dialogs_qt.h"
#include "shell/qt_text_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"
#include "styles/style_value_check.h"
#include "support/settled_pictures.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Drives the entry dialog through its real controls and reads back what they show. DialogFixture
// writes a small project and opens the add dialog on its one component; type() then fills in kind
// and value as the tests go. Colour choices come from a fake that records each request, except in
// the test that runs Qt's own colour dialog. The picture files are made in memory by filled() and
// png(), and two tests press OK to see what reaches the list.
std::string png(const QImage& image) {
  QByteArray data;
  // The buffer writes into this array, so the array is declared first and outlives it.
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "png"));
  return data.toStdString();
}

QImage filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// The base class is built first, so programDir can be used in these initialisers; component in
// turn needs project, declared above it.
struct DialogFixture : test::TestWindow {
  fs::path project = programDir.path() / "themes" / "t";
  fs::path component = project / "com.android.settings";

  DialogFixture() {
    test::writeBytes(project / "description.xml", "");
    // The file starts with the UTF-8 mark and holds one entry, so an entry added by a test is row
    // 1 of 2.
    test::writeBytes(component / "theme_values.xml",
                     "\xEF\xBB\xBF<MIUI_Theme_Values><color name=\"a\">#ff0000</color></MIUI_Theme_Values>");
  }
  // Objects given to deleteLater would otherwise wait for an event loop. Flushing here deletes
  // them while the base's window still stands.
  ~DialogFixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Opens the project, picks the component and opens the add dialog.
  EntryWindow* openDialog() {
    openProject(*window, (project / "description.xml").string());
    QComboBox* selector = control<QComboBox>(window->页样式编辑(), "组合框样式目录");
    const int index = selector->findText("com.android.settings");
    // The ASSERT macros need a function returning void, so this one records a failure and goes on;
    // callers check the returned pointer themselves.
    EXPECT_NE(index, -1);
    selector->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand.
    emit selector->activated(index);
    control<QPushButton>(window->页样式编辑(), "按钮添加条目")->click();
    // Hidden entry windows may be among the children; the one on screen is wanted.
    for (EntryWindow* d : window->findChildren<EntryWindow*>())
      if (d->isVisible()) return d;
    ADD_FAILURE() << "no entry dialog";
    return nullptr;
  }
};

// The kind goes in before the value, and pictures are settled last, so that callers can read the
// dialog at once.
void type(EntryWindow* d, const char* kind, const char* value) {
  control<QComboBox>(d, "组合框条目类型")->setEditText(QString::fromUtf8(kind));
  control<QLineEdit>(d, "编辑框条目值")->setText(QString::fromUtf8(value));
  test::settlePictures(d);
}

TEST(EntryValueTools, ThePickerWritesItsColourShapedLikeTheValueItReplaces) {
  struct Case {
    const char* kind;
    const char* before;
    std::uint32_t shownFirst;
    std::optional<std::uint32_t> picked;  // nothing: cancelled
    const char* after;
  };
  // Colours are 0xAARRGGBB. An opaque pick over "#abc" gives six lower-case digits, while
  // "#80FF0000" had an alpha and keeps eight, in upper case. "#123456" grows to eight because the
  // pick's alpha is 00, and a value that is no colour gets the full upper-case form.
  const std::vector<Case> cases = {
      {"color", "#ff0000", 0xFFFF0000u, 0x80123456u, "#80123456"},
      {"color", "#abc", 0xFFAABBCCu, 0xFF1A2B3Cu, "#1a2b3c"},
      {"Color", "#80FF0000", 0x80FF0000u, 0xFF00FF00u, "#FF00FF00"},
      {"color", "#123456", 0xFF123456u, 0x00123456u, "#00123456"},
      {"color", "#ff0000", 0xFFFF0000u, std::nullopt, "#ff0000"},
      // No colour to start from: the picker opens on white.
      {"color", "blue-ish", 0xFFFFFFFFu, 0xFF0000FFu, "#FF0000FF"},
      {"color", "@color/white", 0xFFFFFFFFu, 0xFF000000u, "#FF000000"},
  };
  DialogFixture f;
  EntryWindow* d = f.openDialog();
  ASSERT_NE(d, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.before);
    type(d, c.kind, c.before);
    ASSERT_TRUE(control<QAction>(d, "动作选择颜色")->isVisible());
    // Cleared so that the count below is of this case's requests alone; the same dialog serves all
    // cases.
    f.fake.colourRequests.clear();
    f.fake.pickedColours = {c.picked};
    control<QAction>(d, "动作选择颜色")->trigger();
    ASSERT_EQ(f.fake.colourRequests.size(), 1u);
    EXPECT_EQ(f.fake.colourRequests[0], c.shownFirst);
    EXPECT_EQ(control<QLineEdit>(d, "编辑框条目值")->text().toStdString(), c.after);
  }

  // The swatch is a button at the value box's end, for colours only.
  QToolButton* button = nullptr;
  // The box may hold other buttons, so the right one is known by its default action.
  for (QToolButton* b : control<QLineEdit>(d, "编辑框条目值")->findChildren<QToolButton*>())
    if (b->defaultAction() == control<QAction>(d, "动作选择颜色")) button = b;
  ASSERT_NE(button, nullptr);
  type(d, "color", "#0f0");
  f.fake.pickedColours = {0xFF00FFFFu};
  button->click();
  // The short "#0f0" is replaced by six digits even though this colour could be written "#0ff".
  EXPECT_EQ(control<QLineEdit>(d, "编辑框条目值")->text(), "#00ffff");
  // The value stays "#00ffff" throughout, so it is the kind alone that hides the swatch.
  for (const char* kind : {"string", "dimen", "drawable", ""}) {
    control<QComboBox>(d, "组合框条目类型")->setEditText(kind);
    EXPECT_FALSE(control<QAction>(d, "动作选择颜色")->isVisible()) << kind;
  }

  // The picked value is what OK stores.
  type(d, "color", "#0f0");
  f.fake.pickedColours = {0x7F00FF00u};
  control<QAction>(d, "动作选择颜色")->trigger();
  control<QLineEdit>(d, "编辑框条目名称")->setText("b");
  control<QPushButton>(d, "按钮确定")->click();
  QTableView* list = control<QTableView>(f.window->页样式编辑(), "超级列表框样式条目");
  // The fixture's own entry and the new one.
  ASSERT_EQ(entryRowCount(list), 2);
  EXPECT_EQ(entryRow(list, 1).value, "#7f00ff00");
  EXPECT_TRUE(f.fake.shown.empty());
}

TEST(EntryValueTools, TheProgramsPickerIsQtsColourDialogWithAlpha) {
  const Dialogs qt = makeQtDialogs(nullptr);
  struct Seen {
    bool alpha = false;
    QString caption;
    QRgb first = 0;
  } seen;
  auto answer = [&seen](std::optional<QColor> choice) {
    // pickColour blocks until its dialog closes, so the answer is queued before the call and runs
    // inside the dialog's event loop. The choice is captured by value because answer() has
    // returned by then.
    QTimer::singleShot(0, [&seen, choice] {
      auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      // Read before the choice is set, so this is the colour the dialog opened with.
      seen = {dialog->testOption(QColorDialog::ShowAlphaChannel), dialog->windowTitle(), dialog->currentColor().rgba()};
      if (!choice) return dialog->reject();
      dialog->setCurrentColor(*choice);
      dialog->accept();
    });
  };
  answer(QColor(0x12, 0x34, 0x56, 0x78));
  // QColor takes red, green, blue, alpha; the result has the alpha in front, hence 0x78123456.
  EXPECT_EQ(qt.pickColour("选择颜色"_text, 0x80FF8000u), std::optional<std::uint32_t>(0x78123456u));
  EXPECT_TRUE(seen.alpha);
  EXPECT_EQ(seen.caption, "选择颜色");
  EXPECT_EQ(seen.first, 0x80FF8000u);
  answer(std::nullopt);
  EXPECT_EQ(qt.pickColour("选择颜色"_text, 0xFFFFFFFFu), std::nullopt);
}

TEST(EntryValueTools, AWarningLineShowsWhileTheValueDoesNotSuitItsKindAndOkStillTakesIt) {
  struct Case {
    const char* kind;
    const char* value;
    bool warned;
  };
  // "#ff12345" has seven digits, which is wrong for a colour but fine for a string. "16" lacks a
  // unit, kinds are matched whatever their case, and an unknown kind such as "mine" is not warned
  // about.
  const std::vector<Case> cases = {
      {"color", "#ff12345", true},  {"color", "#ff123456", false}, {"color", "blue-ish", true},
      {"color", "@color/x", false}, {"COLOR", "#12", true},        {"dimen", "16", true},
      {"dimen", "16dp", false},     {"dimen", "1.5em", true},      {"integer", "12a", true},
      {"integer", "-3", false},     {"bool", "yes", true},         {"bool", "true", false},
      {"drawable", "x.png", true},  {"drawable", "@drawable/x", false},
      {"string", "#ff12345", false}, {"item", "anything", false},  {"mine", "#zz", false},
      // Empty is OK's own check, with its own message.
      {"color", "", false},
  };
  DialogFixture f;
  EntryWindow* d = f.openDialog();
  ASSERT_NE(d, nullptr);
  QLabel* line = control<QLabel>(d, "标签值警告");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.value);
    type(d, c.kind, c.value);
    EXPECT_EQ(line->isVisible(), c.warned);
    if (!c.warned) continue;
    // The expected tooltip comes from the checker itself, so rewording a reason does not break
    // this test.
    const std::optional<Text> reason = checkStyleValue(c.kind, c.value);
    ASSERT_TRUE(reason);
    EXPECT_EQ(line->toolTip(), toQString(*reason));
    EXPECT_FALSE(line->text().isEmpty());
  }
  // Changing the kind alone is enough.
  type(d, "color", "16dp");
  // The same "16dp" is wrong for a colour and right for a dimen.
  EXPECT_TRUE(line->isVisible());
  control<QComboBox>(d, "组合框条目类型")->setEditText("dimen");
  EXPECT_FALSE(line->isVisible());

  // The line lies between the value box and the scope box; the value box
  // with the swatch in it keeps its place.
  auto between = [&] {
    // The box covers y 72 to 91, since QRect's bottom is top + height - 1; the line must start at
    // 91 or lower.
    EXPECT_EQ(control<QLineEdit>(d, "编辑框条目值")->geometry(), QRect(72, 72, 184, 20));
    EXPECT_GE(line->geometry().top(), control<QLineEdit>(d, "编辑框条目值")->geometry().bottom());
    EXPECT_LT(line->geometry().bottom(), control<QComboBox>(d, "组合框作用范围")->geometry().top());
    EXPECT_LE(line->geometry().right(), d->width());
    EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "every line of it shows";
    EXPECT_LE(control<QPushButton>(d, "按钮确定")->geometry().bottom(), d->height());
  };
  type(d, "color", "#ff12345");
  ASSERT_TRUE(line->isVisible());
  between();
  // The longest reason wraps onto a second line, whole: the controls below
  // make room for it, and take their places again once it goes.
  type(d, "drawable", "@string/x");
  ASSERT_TRUE(line->isVisible());
  EXPECT_FALSE(line->text().endsWith(QChar(0x2026)));
  // Makes sure this case really needs a second line; otherwise the layout check below would prove
  // nothing about wrapping.
  EXPECT_GT(line->fontMetrics().horizontalAdvance(line->text()), line->width()) << "a reason longer than a line";
  between();
  type(d, "color", "#fff");
  EXPECT_FALSE(line->isVisible());
  // Back at 104, 12 pixels below the value box, and the dialog is back to its own height too.
  EXPECT_EQ(control<QComboBox>(d, "组合框作用范围")->geometry(), QRect(72, 104, 184, 20));
  EXPECT_EQ(d->size(), QSize(271, 203));

  // OK takes the value as it stands, without a word.
  type(d, "color", "#ff12345");
  control<QLineEdit>(d, "编辑框条目名称")->setText("bad");
  control<QPushButton>(d, "按钮确定")->click();
  QTableView* list = control<QTableView>(f.window->页样式编辑(), "超级列表框样式条目");
  ASSERT_EQ(entryRowCount(list), 2);
  EXPECT_EQ(entryRow(list, 1).value, "#ff12345");
  EXPECT_TRUE(f.fake.shown.empty());
}

TEST(EntryValueTools, ADrawableValueShowsItsPictureFromTheDensestFolder) {
  // Made before the fixture, so it is in place before the window exists and outlasts it.
  test::DecodeThreads decodes;
  DialogFixture f;
  const fs::path res = f.component / "res";
  // The two files differ in colour and size, so the picture shown tells which folder it came from.
  test::writeBytes(res / "drawable-hdpi" / "icon.png", png(filled(8, 8, qRgb(255, 0, 0))));
  test::writeBytes(res / "drawable-xxhdpi" / "icon.png", png(filled(24, 12, qRgb(0, 0, 255))));
  // A PNG signature with no image behind it: the file is found but cannot be decoded.
  test::writeBytes(res / "drawable" / "broken.png", "\x89PNG\r\n\x1a\n not really");
  EntryWindow* d = f.openDialog();
  ASSERT_NE(d, nullptr);
  QLabel* picture = control<QLabel>(d, "标签图片");
  EXPECT_FALSE(picture->isVisible());

  type(d, "drawable", "@drawable/icon");
  ASSERT_TRUE(picture->isVisible());
  EXPECT_GT(picture->width(), 16);
  // The tooltip gives the file's own size, not the size it is drawn at.
  EXPECT_EQ(picture->toolTip(), "24 × 12");
  // 24 by 12 fills the width of the square and is centred the other way.
  const QImage shown = picture->pixmap().toImage();
  ASSERT_EQ(shown.size(), picture->size());
  const int side = shown.width();
  // Scaled to the full width, the picture is half as high as the square. With a side of 40 it
  // covers rows 10 to 29, so the middle and the left edge are blue while rows 2 and 37 lie outside
  // it.
  EXPECT_EQ(shown.pixel(side / 2, side / 2), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(0, side / 2), qRgb(0, 0, 255));
  // Above and below it the checkerboard shows, white and grey.
  const QRgb above = shown.pixel(side / 2, 2), below = shown.pixel(side / 2, side - 3);
  for (QRgb board : {above, below}) {
    EXPECT_EQ(qAlpha(board), 255);
    EXPECT_EQ(qRed(board), qBlue(board)) << "grey or white, not the picture";
    // The blue picture has red 0, so it would fail here.
    EXPECT_GE(qRed(board), 0xC0);
  }
  // It lies clear of the fixed controls.
  for (QWidget* control : {static_cast<QWidget*>(control<QPushButton>(d, "按钮确定")),
                           static_cast<QWidget*>(control<QFrame>(d, "外形框1"))})
    EXPECT_FALSE(picture->geometry().intersects(control->geometry()));

  struct Case {
    const char* kind;
    const char* value;
  };
  // The icon exists, so the android: reference and the color kind show that finding a file of that
  // name is not enough.
  for (const Case& c : std::vector<Case>{{"drawable", "@drawable/missing"},
                                         {"drawable", "@drawable/broken"},
                                         {"drawable", "@android:drawable/icon"},
                                         {"color", "@drawable/icon"},
                                         {"drawable", "#ff0000"}}) {
    type(d, c.kind, c.value);
    EXPECT_FALSE(picture->isVisible()) << c.kind << " " << c.value;
  }
  type(d, "Drawable", "@drawable/icon");
  EXPECT_TRUE(picture->isVisible());
  EXPECT_EQ(decodes.onGuiThread(), 0) << "the dialog only shows what workers decoded";
  // Shows that decoding did take place, without which the zero above would mean nothing.
  EXPECT_GT(decodes.onWorkers(), 0);
}

}  // namespace
}  // namespace quillora
