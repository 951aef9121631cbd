// The 图片 page over a component with pictures in three folders and a night
// folder: the grid, replacing, adding, deleting and renaming with undo, the
// question before a replaced picture is lost, the way between an entry and
// its picture, and the picture seen large.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "pictures/chosen_picture_queue_qt.h"
#include "pictures/picture_canvas_pane.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_page.h"
#include "pictures/picture_tile_model_qt.h"
#include "pictures/picture_viewer_window.h"
#include "project/encoding.h"
#include "project/files.h"
#include "shell/qt_text_qt.h"
#include "styles/entry_list_qt.h"
#include "styles/style_page.h"
#include "support/controls.h"
#include "support/picture_tiles.h"
#include "support/encoded_picture.h"
#include "support/scratch.h"
#include "support/settled_pictures.h"
#include "support/test_window.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::encoded;

QImage filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// A 6 by 6 nine-patch: transparent border, the middle two pixels of the top
// and left edges marked, the content area on the bottom and right edges.
QImage ninePatch(bool marked) {
  QImage image = filled(6, 6, qRgba(0, 0, 0, 0));
  for (int y = 1; y < 5; ++y)
    for (int x = 1; x < 5; ++x) image.setPixel(x, y, qRgb(0, 120, 0));
  if (marked)
    for (int i = 2; i < 4; ++i)
      for (QPoint p : {QPoint(i, 0), QPoint(0, i), QPoint(i, 5), QPoint(5, i)}) image.setPixel(p, qRgba(0, 0, 0, 255));
  return image;
}

QSize decodedSize(const fs::path& file) {
  const QImage image(QString::fromStdString(file.string()));
  return image.size();
}

const char kComponent[] = "com.android.systemui";

struct Fixture : test::TestWindow {
  fs::path project, component;
  Fixture() {
    project = programDir.path() / "themes" / "Dusk";
    component = project / kComponent;
    test::writeBytes(project / "description.xml", "<MIUI-Theme><title>Dusk</title></MIUI-Theme>");
    test::writeBytes(component / "theme_values.xml",
                     "<MIUI_Theme_Values>\r\n    <drawable name=\"status_bg\">@drawable/bg</drawable>\r\n"
                     "    <drawable name=\"icon_a\">@drawable/a</drawable>\r\n"
                     "    <color name=\"text\">#ff000000</color>\r\n</MIUI_Theme_Values>");
    test::writeBytes(component / "res/drawable-xxhdpi/a.png", encoded(filled(4, 4, qRgb(255, 0, 0)), "png"));
    test::writeBytes(component / "res/drawable-xxhdpi/bg.9.png", encoded(ninePatch(true), "png"));
    test::writeBytes(component / "res/drawable-xxhdpi/icon.webp", encoded(filled(5, 3, qRgb(0, 0, 255)), "webp"));
    test::writeBytes(component / "res/drawable-xhdpi/a.png", encoded(filled(2, 2, qRgb(255, 0, 0)), "png"));
    test::writeBytes(component / "res/drawable/old.jpg", encoded(filled(7, 7, qRgb(200, 200, 200)), "jpeg"));
    test::writeBytes(component / "nightmode/res/drawable-xxhdpi/a.png", encoded(filled(4, 4, qRgb(40, 0, 0)), "png"));
    test::writeBytes(project / "framework-res/res/drawable-xxhdpi/other.png", encoded(filled(3, 3, qRgb(1, 2, 3)), "png"));
    window->setWindowState(Qt::WindowNoState);
    window->resize(1280, 900);
    window->show();
    openProject(*window, (project / "description.xml").string());
    choose(kComponent);
    window->选择夹1()->setCurrentWidget(&page());
    settle();
  }
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  StylePage& style() { return *window->页样式编辑(); }
  PicturePage& page() { return *window->页图片(); }
  PictureTileModel& tiles() { return test::pictureTiles(page()); }
  QSortFilterProxyModel& shown() { return test::shownTiles(page()); }
  QListView* view() { return control<QListView>(&page(), "列表框图片"); }
  QLabel* entryLinks() { return control<QLabel>(&page(), "标签图片条目"); }
  void choose(const char* name) {
    QComboBox* selector = control<QComboBox>(&style(), "组合框样式目录");
    const int index = selector->findText(QString::fromUtf8(name));
    selector->setCurrentIndex(index);
    emit selector->activated(index);
  }
  void settle() { ASSERT_TRUE(QTest::qWaitFor([&] { return tiles().thumbnailsPending() == 0; }, 10000)); }
  // A chosen file is read on a worker; its questions come once it is back.
  void settleChosen() { ASSERT_TRUE(test::waitUntil([&] { return page().chosenPictures().idle(); })); }
  void replace(int row, const std::string& file) {
    replacePicture(page(), window->services, row, file);
    settleChosen();
  }
  int row(const std::string& relative) { return tiles().rowOfPath(FsPath(relative)); }
  std::set<std::string> paths() {
    std::set<std::string> all;
    for (const PictureItem& item : tiles().pictures().items) all.insert(item.path.bytes());
    return all;
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path file = programDir.path() / "chosen" / name;
    test::writeBytes(file, bytes);
    return file.string();
  }
  bool starred() { return window->windowTitle().endsWith(" *"); }
};

TEST(PicturePage, TheGridShowsEveryFolderTheNightVariantAndWhatEntriesName) {
  Fixture f;
  ASSERT_EQ(f.tiles().rowCount(), 6);
  std::multiset<QString> folders;
  for (int i = 0; i < f.tiles().rowCount(); ++i)
    folders.insert(f.tiles().data(f.tiles().index(i), PictureTileModel::FolderRole).toString());
  EXPECT_EQ(folders, (std::multiset<QString>{"xxhdpi", "xxhdpi", "xxhdpi", "xhdpi", "drawable", "nightmode/xxhdpi"}));
  // Sizes come with the thumbnails, WebP included; a nine-patch is its file's size.
  EXPECT_EQ(f.tiles().pixelSize(f.row("res/drawable-xxhdpi/icon.webp")), QSize(5, 3));
  EXPECT_EQ(f.tiles().pixelSize(f.row("res/drawable-xxhdpi/bg.9.png")), QSize(6, 6));
  EXPECT_EQ(f.tiles().pixelSize(f.row("nightmode/res/drawable-xxhdpi/a.png")), QSize(4, 4));
  const QString text = f.tiles().data(f.tiles().index(f.row("res/drawable-xhdpi/a.png")), Qt::DisplayRole).toString();
  EXPECT_TRUE(text.startsWith("a.png\nxhdpi\n2×2 · ")) << text.toStdString();
  // The nine-patch's thumbnail lost its border: its corner shows the picture's green, not the ground.
  const QImage thumb = f.tiles().data(f.tiles().index(f.row("res/drawable-xxhdpi/bg.9.png")), Qt::DecorationRole).value<QImage>();
  ASSERT_FALSE(thumb.isNull());
  EXPECT_EQ(thumb.size(), QSize(64, 64));
  EXPECT_EQ(QColor(thumb.pixel(30, 30)).green(), 120);
  EXPECT_EQ(qRed(thumb.pixel(0, 0)), 0xCC) << "the checkerboard around a small picture";
  EXPECT_EQ(qRed(thumb.pixel(8, 0)), 0xFF);

  // The pictures a drawable value names are marked, each with its entries.
  for (const auto& [path, named] : std::vector<std::pair<std::string, bool>>{
           {"res/drawable-xxhdpi/bg.9.png", true}, {"res/drawable-xxhdpi/a.png", true}, {"nightmode/res/drawable-xxhdpi/a.png", true},
           {"res/drawable-xxhdpi/icon.webp", false}, {"res/drawable/old.jpg", false}})
    EXPECT_EQ(f.tiles().data(f.tiles().index(f.row(path)), PictureTileModel::NamedRole).toBool(), named) << path;
  f.page().selectRow(f.row("res/drawable-xxhdpi/bg.9.png"));
  EXPECT_TRUE(f.entryLinks()->text().contains("status_bg"));

  // Filter and sort act on what the view shows.
  control<QLineEdit>(&f.page(), "编辑框筛选图片")->setText("A.P");
  EXPECT_EQ(f.shown().rowCount(), 3);
  control<QLineEdit>(&f.page(), "编辑框筛选图片")->clear();
  control<QComboBox>(&f.page(), "组合框图片排序")->setCurrentIndex(1);
  EXPECT_EQ(f.shown().index(0, 0).data(PictureTileModel::FolderRole).toString(), "drawable");
  control<QComboBox>(&f.page(), "组合框图片排序")->setCurrentIndex(2);
  const auto size = [&](int shown) {
    return f.shown().index(shown, 0).data(PictureTileModel::FileSizeRole).toULongLong();
  };
  for (int i = 1; i < f.shown().rowCount(); ++i) EXPECT_LE(size(i - 1), size(i));

  // Another component's pictures replace these.
  f.choose("framework-res");
  f.settle();
  EXPECT_EQ(f.paths(), (std::set<std::string>{"res/drawable-xxhdpi/other.png"}));
}

TEST(PicturePage, ReplacingWithAnotherSizeAsksWithBothSizes) {
  Fixture f;
  const int a = f.row("res/drawable-xxhdpi/a.png");
  const std::string jpeg = f.write("big.jpg", encoded(filled(8, 6, qRgb(0, 0, 250)), "jpeg"));
  f.fake.answers = {false};
  f.replace(a, jpeg);
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "question");
  EXPECT_TRUE(f.fake.shown[0].defaultNo);
  EXPECT_NE(f.fake.shown[0].text.find("8×6"_text), Text::npos);
  EXPECT_NE(f.fake.shown[0].text.find("4×4"_text), Text::npos);
  EXPECT_FALSE(f.page().hasUnsavedEdits()) << "No leaves it as it was";
  EXPECT_FALSE(f.tiles().item(a).content);

  f.fake.answers = {true};
  f.replace(a, jpeg);
  ASSERT_TRUE(f.tiles().item(a).content);
  const ByteBlock& bytes = *f.tiles().item(a).content;
  EXPECT_EQ(Text(bytes.begin() + 1, bytes.begin() + 4), "PNG") << "a .png stays PNG";
  EXPECT_TRUE(f.starred());
  EXPECT_TRUE(f.window->菜单撤销->isEnabled());
  EXPECT_EQ(test::readBytes(f.component / "res/drawable-xxhdpi/a.png").substr(1, 3), "PNG");
  EXPECT_EQ(decodedSize(f.component / "res/drawable-xxhdpi/a.png"), QSize(4, 4)) << "nothing is written before 保存";

  // A picture of the same size is taken without a question; a nine-patch
  // needs a valid border; what does not decode is refused.
  f.fake.shown.clear();
  const int nine = f.row("res/drawable-xxhdpi/bg.9.png");
  f.replace(nine, f.write("plain.png", encoded(ninePatch(false), "png")));
  f.replace(nine, f.write("text.png", "not a picture"));
  ASSERT_EQ(f.fake.shown.size(), 2u);
  EXPECT_EQ(f.fake.shown[0].kind, "warning");
  EXPECT_NE(f.fake.shown[0].text.find("九宫格"_text), Text::npos);
  EXPECT_EQ(f.fake.shown[1].kind, "warning");
  EXPECT_FALSE(f.tiles().item(nine).content);
  f.replace(nine, f.write("good.9.png", encoded(ninePatch(true), "png")));
  EXPECT_TRUE(f.tiles().item(nine).content);
  EXPECT_EQ(f.fake.shown.size(), 2u);

  // 编辑 › 保存 on this page writes both; the alpha of the PNG is kept as it came.
  f.window->菜单保存->trigger();
  EXPECT_FALSE(f.starred());
  EXPECT_EQ(decodedSize(f.component / "res/drawable-xxhdpi/a.png"), QSize(8, 6));
  EXPECT_EQ(QImage(QString::fromStdString((f.component / "res/drawable-xxhdpi/bg.9.png").string())).pixel(0, 0), qRgba(0, 0, 0, 0));
  for (const auto& entry : fs::directory_iterator(f.component / "res/drawable-xxhdpi"))
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << "no temporary file is left";
}

// The chosen file is read and made ready on a worker: nothing is asked until
// it is back, and then about the sizes of both pictures. The picture replaced
// is not read again when its tile already knows its size.
TEST(PicturePage, AChosenPictureIsReadOnAWorkerAndAskedAboutOnceBack) {
  test::DecodeThreads decodes;
  test::ReadThreads reads;
  Fixture f;
  const int a = f.row("res/drawable-xxhdpi/a.png");
  const std::string chosen = f.write("wide.png", encoded(filled(8, 6, qRgb(0, 0, 250)), "png"));
  const std::string replaced = (f.component / "res/drawable-xxhdpi/a.png").string();
  const int replacedReads = reads.of(replaced);
  f.fake.answers = {true};
  replacePicture(f.page(), f.window->services, a, chosen);
  EXPECT_TRUE(f.fake.shown.empty()) << "the question waits for the picture";
  EXPECT_FALSE(f.page().hasUnsavedEdits());
  f.settleChosen();
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].text, "新图片的大小为 8×6，原图片为 4×4，两者不同。仍要替换吗？"_text);
  ASSERT_TRUE(f.tiles().item(a).content);
  EXPECT_EQ(std::string(f.tiles().item(a).content->begin(), f.tiles().item(a).content->end()), test::readBytes(chosen))
      << "a PNG for a .png is taken as it is";
  EXPECT_EQ(reads.of(chosen), 1);
  EXPECT_EQ(reads.of(replaced), replacedReads) << "its size came from its tile";
  f.tiles().data(f.tiles().index(a), Qt::DecorationRole);
  f.settle();
  EXPECT_EQ(f.tiles().pixelSize(a), QSize(8, 6)) << "the tile shows the new picture";
  EXPECT_EQ(reads.onGuiThread(), 0);
  EXPECT_EQ(decodes.onGuiThread(), 0);
}

// What changes on the page while a chosen file is read stays changed: the
// question and the replacement concern the picture it was chosen for,
// wherever that picture now stands, and at the size it has now.
TEST(PicturePage, WhatChangesWhileAChosenPictureIsReadIsKept) {
  const std::string wide = encoded(filled(8, 6, qRgb(0, 0, 250)), "png");
  auto removeRow = [](Fixture& f, const std::string& path) {
    const int row = f.row(path);
    f.page().changePictures({row, f.tiles().item(row), std::nullopt}, "删除");
  };
  struct Case {
    const char* what;
    std::function<void(Fixture&)> meanwhile;
    const char* landsOn;  // where the chosen picture ends up; nullptr: nowhere
    const char* box;      // the box shown, or nullptr
    const char* text;     // what it says
    int steps;            // undo steps in the end: the change meanwhile is one of them
  };
  const std::vector<Case> cases = {
      {"another tile selected", [](Fixture& f) { f.page().selectRow(f.row("res/drawable/old.jpg")); },
       "res/drawable-xxhdpi/a.png", "question", "新图片的大小为 8×6，原图片为 4×4，两者不同。仍要替换吗？", 1},
      {"the picture renamed",
       [](Fixture& f) { renamePicture(f.page(), f.window->services, f.row("res/drawable-xxhdpi/a.png"), "c.png"); },
       "res/drawable-xxhdpi/c.png", "question", "新图片的大小为 8×6，原图片为 4×4，两者不同。仍要替换吗？", 2},
      {"a picture before it removed", [&](Fixture& f) { removeRow(f, "nightmode/res/drawable-xxhdpi/a.png"); },
       "res/drawable-xxhdpi/a.png", "question", "新图片的大小为 8×6，原图片为 4×4，两者不同。仍要替换吗？", 2},
      {"the picture removed", [&](Fixture& f) { removeRow(f, "res/drawable-xxhdpi/a.png"); }, nullptr, "warning",
       "要替换的图片a.png已不在此页", 1},
      {"the picture replaced by one of the chosen size",
       [&](Fixture& f) {
         const int row = f.row("res/drawable-xxhdpi/a.png");
         const std::string grey = encoded(filled(8, 6, qRgb(9, 9, 9)), "png");
         PictureItem after = f.tiles().item(row);
         after.content = std::make_shared<const ByteBlock>(grey.begin(), grey.end());
         f.page().changePictures({row, f.tiles().item(row), after}, "替换");
       },
       "res/drawable-xxhdpi/a.png", nullptr, nullptr, 2},
      {"another component shown",
       [](Fixture& f) {
         f.choose("framework-res");
         f.settle();
       },
       nullptr, nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.page().selectRow(f.row("res/drawable-xxhdpi/a.png"));
    f.fake.answers = {true};
    f.fake.chosenFiles = {f.write("wide.png", wide)};
    control<QPushButton>(&f.page(), "按钮替换图片")->click();
    c.meanwhile(f);
    f.settleChosen();
    ASSERT_EQ(f.fake.shown.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(f.fake.shown[0].kind, c.box);
      EXPECT_EQ(f.fake.shown[0].text, textFromUtf8(c.text));
    }
    int holding = -1;
    for (int i = 0; i < f.tiles().rowCount(); ++i)
      if (const auto& content = f.tiles().item(i).content; content && std::string(content->begin(), content->end()) == wide)
        holding = i;
    EXPECT_EQ(holding, c.landsOn ? f.row(c.landsOn) : -1);
    EXPECT_EQ(f.page().undoStack->count(), c.steps);
  }
}

// A chosen file that cannot be taken says why, whether it went away after it
// was chosen, cannot be read, or is too large to decode; the page is left as
// it was.
TEST(PicturePage, AChosenFileThatCannotBeTakenSaysWhy) {
  Fixture f;
  const int a = f.row("res/drawable-xxhdpi/a.png");
  const fs::path folder = f.programDir.path() / "chosen";
  fs::create_directories(folder / "folder.png");
  ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
  f.write("huge.png", test::pngClaiming(20000, 20000));
  f.write("long.png", "");
  fs::resize_file(folder / "long.png", kPictureReadLimit + 1);  // sparse: nothing is written
  f.write("locked.png", encoded(filled(4, 4, qRgb(0, 0, 1)), "png"));
  fs::permissions(folder / "locked.png", fs::perms::none);
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* file;
    const char* problem;  // nullptr: taken
  };
  const std::vector<Case> cases = {
      {"folder.png", "无法读取所选的文件"},
      {"fifo.png", "无法读取所选的文件"},
      {"huge.png", "所选的图片过大（20000×20000），无法读取"},
      {"long.png", "所选的文件超过 256 MB 的读取上限"},
      {"locked.png", root ? nullptr : "无法读取所选的文件"},  // the superuser reads it anyway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    f.fake.shown.clear();
    f.replace(a, (folder / c.file).string());
    ASSERT_EQ(f.fake.shown.size(), c.problem ? 1u : 0u);
    if (c.problem) {
      EXPECT_EQ(f.fake.shown[0].kind, "warning");
      EXPECT_EQ(f.fake.shown[0].caption, "替换图片"_text);
      EXPECT_EQ(f.fake.shown[0].text, textFromUtf8(c.problem));
    }
    EXPECT_EQ(f.page().hasUnsavedEdits(), c.problem == nullptr);
  }

  // Gone between choosing and reading: it was chosen while another was still
  // on its way, and removed before its turn came.
  f.fake.shown.clear();
  const std::string first = f.write("first.png", encoded(filled(4, 4, qRgb(0, 9, 0)), "png"));
  const std::string gone = f.write("gone.png", encoded(filled(4, 4, qRgb(0, 0, 9)), "png"));
  replacePicture(f.page(), f.window->services, f.row("res/drawable-xxhdpi/bg.9.png"), first);
  addPicture(f.page(), f.window->services, gone, "xhdpi");
  fs::remove(gone);
  f.settleChosen();
  ASSERT_EQ(f.fake.shown.size(), 2u);
  EXPECT_NE(f.fake.shown[0].text.find("九宫格"_text), Text::npos) << "each in the order chosen";
  EXPECT_EQ(f.fake.shown[1].caption, "添加图片"_text);
  EXPECT_EQ(f.fake.shown[1].text, "所选的文件已不存在"_text);
  EXPECT_EQ(f.row("res/drawable-xhdpi/gone.png"), -1);
}

TEST(PicturePage, AddDeleteAndRenameAreEachUndoneAndSaved) {
  Fixture f;
  QUndoStack& undo = *f.page().undoStack;
  // Added by a drop beside the tiles, into the folder chosen; xxhdpi is the default.
  EXPECT_EQ(control<QComboBox>(&f.page(), "组合框添加目录")->currentText(), "xxhdpi");
  control<QComboBox>(&f.page(), "组合框添加目录")->setCurrentText("nightmode/xhdpi");
  const std::string dropped = f.write("new.png", encoded(filled(3, 3, qRgb(9, 9, 9)), "png"));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  QWidget* viewport = f.view()->viewport();
  f.view()->setIconSize(QSize(64, 64));
  const QPoint empty(viewport->width() - 2, viewport->height() - 2);
  QDragEnterEvent enter(empty, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(empty), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  f.settleChosen();
  const std::string added = "nightmode/res/drawable-xhdpi/new.png";
  ASSERT_GE(f.row(added), 0);
  EXPECT_TRUE(f.starred());

  f.fake.answers = {true};
  deletePicture(f.page(), f.window->services, f.row("res/drawable/old.jpg"));
  EXPECT_EQ(f.row("res/drawable/old.jpg"), -1);
  renamePicture(f.page(), f.window->services, f.row("res/drawable-xhdpi/a.png"), "b.png");
  EXPECT_EQ(f.row("res/drawable-xhdpi/a.png"), -1);
  EXPECT_GE(f.row("res/drawable-xhdpi/b.png"), 0);
  // A rename that would change the kind of file, or take another's name, is refused.
  f.fake.shown.clear();
  renamePicture(f.page(), f.window->services, f.row("res/drawable-xhdpi/b.png"), "b.jpg");
  renamePicture(f.page(), f.window->services, f.row("res/drawable-xxhdpi/a.png"), "bg.9.png");
  EXPECT_EQ(f.fake.shown.size(), 2u);
  EXPECT_EQ(undo.count(), 3);

  // Each undo takes back one step, through the edit menu.
  const std::set<std::string> changed = f.paths();
  f.window->菜单撤销->trigger();
  EXPECT_GE(f.row("res/drawable-xhdpi/a.png"), 0);
  f.window->菜单撤销->trigger();
  EXPECT_GE(f.row("res/drawable/old.jpg"), 0);
  f.window->菜单撤销->trigger();
  EXPECT_EQ(f.row(added), -1);
  EXPECT_FALSE(f.page().hasUnsavedEdits());
  EXPECT_FALSE(f.starred());
  for (int i = 0; i < 3; ++i) f.window->菜单重做->trigger();
  EXPECT_EQ(f.paths(), changed);

  f.window->菜单保存->trigger();
  EXPECT_FALSE(fs::exists(f.component / "res/drawable/old.jpg"));
  EXPECT_FALSE(fs::exists(f.component / "res/drawable-xhdpi/a.png"));
  EXPECT_EQ(decodedSize(f.component / "res/drawable-xhdpi/b.png"), QSize(2, 2));
  EXPECT_EQ(decodedSize(f.component / added), QSize(3, 3));
  EXPECT_FALSE(f.page().hasUnsavedEdits());
}

TEST(PicturePage, SwitchingComponentWithAReplacedPictureAsksFirst) {
  Fixture f;
  f.fake.answers = {true};
  f.replace(f.row("res/drawable-xxhdpi/a.png"),
                 f.write("b.png", encoded(filled(8, 8, qRgb(0, 0, 9)), "png")));
  ASSERT_TRUE(f.page().hasUnsavedEdits());
  f.fake.shown.clear();

  // Cancel: the component and its replaced picture stay.
  f.fake.saveAnswers = {SaveChoice::Cancel};
  f.choose("framework-res");
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "askSave");
  EXPECT_NE(f.fake.shown[0].text.find("图片（com.android.systemui）"_text), Text::npos) << f.fake.shown[0].text;
  EXPECT_EQ(control<QComboBox>(&f.style(), "组合框样式目录")->currentText(), kComponent);
  EXPECT_TRUE(f.page().hasUnsavedEdits());

  // Save: written first, then the other component is shown.
  f.fake.saveAnswers = {SaveChoice::Save};
  f.choose("framework-res");
  EXPECT_EQ(decodedSize(f.component / "res/drawable-xxhdpi/a.png"), QSize(8, 8));
  f.settle();
  EXPECT_EQ(f.paths(), (std::set<std::string>{"res/drawable-xxhdpi/other.png"}));

  // Discard, from the style page (the pictures page not shown): nothing written.
  f.choose(kComponent);
  f.settle();
  f.fake.answers = {true};
  f.replace(f.row("res/drawable-xxhdpi/a.png"),
                 f.write("c.png", encoded(filled(5, 5, qRgb(0, 0, 9)), "png")));
  f.window->选择夹1()->setCurrentWidget(&f.style());
  f.fake.saveAnswers = {SaveChoice::Discard};
  f.choose("framework-res");
  EXPECT_FALSE(f.page().hasUnsavedEdits());
  EXPECT_FALSE(f.starred());
  EXPECT_EQ(decodedSize(f.component / "res/drawable-xxhdpi/a.png"), QSize(8, 8));

  // Closing the window with a replaced picture asks as well.
  f.choose(kComponent);
  f.window->选择夹1()->setCurrentWidget(&f.page());
  f.settle();
  f.replace(f.row("res/drawable-xxhdpi/a.png"),
                 f.write("c.png", encoded(filled(8, 8, qRgb(0, 0, 9)), "png")));
  f.fake.shown.clear();
  f.fake.saveAnswers = {SaveChoice::Cancel};
  EXPECT_FALSE(f.window->close());
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "askSave");
}

TEST(PicturePage, FromAnEntryToItsPictureAndBack) {
  Fixture f;
  f.window->选择夹1()->setCurrentWidget(&f.style());
  QTableView* list = control<QTableView>(&f.style(), "超级列表框样式条目");
  const int entry = findEntryRowByName(list, "status_bg");
  ASSERT_GE(entry, 0);
  openPictureOfEntry(f.page(), f.style(), f.window->services, entry);
  EXPECT_EQ(f.window->选择夹1()->currentWidget(), &f.page());
  EXPECT_EQ(f.page().selectedRow(), f.row("res/drawable-xxhdpi/bg.9.png"));
  // The densest folder's picture, as the drawable is looked up.
  openPictureOfEntry(f.page(), f.style(), f.window->services, findEntryRowByName(list, "icon_a"));
  EXPECT_EQ(f.page().selectedRow(), f.row("res/drawable-xxhdpi/a.png"));
  // A colour names no picture: nothing moves.
  f.window->选择夹1()->setCurrentWidget(&f.style());
  openPictureOfEntry(f.page(), f.style(), f.window->services, findEntryRowByName(list, "text"));
  EXPECT_EQ(f.window->选择夹1()->currentWidget(), &f.style());

  // A click on the picture beside the value does the same.
  selectEntryRow(list, -1);
  QApplication::processEvents();
  QModelIndex valueCell;
  for (int r = 0; r < list->model()->rowCount() && !valueCell.isValid(); ++r)
    if (list->model()->index(r, 0).data().toString() == "status_bg") valueCell = list->model()->index(r, 2);
  ASSERT_TRUE(valueCell.isValid());
  ASSERT_FALSE(valueCell.data(Qt::DecorationRole).isNull()) << "the entry list shows the drawable's picture";
  const QRect cell = list->visualRect(valueCell);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 6, cell.center().y()));
  EXPECT_EQ(f.window->选择夹1()->currentWidget(), &f.page());
  EXPECT_EQ(f.page().selectedRow(), f.row("res/drawable-xxhdpi/bg.9.png"));
  // Elsewhere in the value cell, a click only selects.
  f.window->选择夹1()->setCurrentWidget(&f.style());
  QApplication::processEvents();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 4, cell.center().y()));
  EXPECT_EQ(f.window->选择夹1()->currentWidget(), &f.style());

  f.window->选择夹1()->setCurrentWidget(&f.page());
  f.page().selectRow(f.row("res/drawable-xxhdpi/bg.9.png"));
  const QString links = f.entryLinks()->text();
  const int start = links.indexOf("href=\"") + 6;
  emit f.entryLinks()->linkActivated(links.mid(start, links.indexOf('"', start) - start));
  EXPECT_EQ(f.window->选择夹1()->currentWidget(), &f.style());
  EXPECT_EQ(selectedEntryRow(list), entry);

  // The night values show the same component's pictures, and their drawables
  // lead to the night picture first.
  test::writeBytes(f.component / "nightmode/theme_values.xml",
                   "<MIUI_Theme_Values><drawable name=\"night_a\">@drawable/a</drawable></MIUI_Theme_Values>");
  control<QPushButton>(&f.style(), "按钮刷新项目")->click();
  f.choose("com.android.systemui（夜间）");
  ASSERT_EQ(entryRowCount(list), 1);
  openPictureOfEntry(f.page(), f.style(), f.window->services, 0);
  f.settle();
  EXPECT_EQ(f.tiles().rowCount(), 6);
  EXPECT_EQ(f.page().selectedRow(), f.row("nightmode/res/drawable-xxhdpi/a.png"));
}

// Dropped on a tile, a file replaces that picture; exported, a picture is
// written as it is now, saved or not.
TEST(PicturePage, DropOnATileReplacesAndExportWritesWhatIsShown) {
  Fixture f;
  const int a = f.row("res/drawable-xxhdpi/a.png");
  const std::string dropped = f.write("same.webp", encoded(filled(4, 4, qRgb(0, 250, 0)), "webp"));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  QListView* view = f.view();
  QApplication::processEvents();
  view->doItemsLayout();
  const QPoint on = view->visualRect(f.shown().mapFromSource(f.tiles().index(a))).center();
  // As a drag does: it enters, then drops (Qt hands a drop only to the widget entered).
  QDragEnterEvent enter(on, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &enter);
  QDropEvent drop(QPointF(on), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &drop);
  f.settleChosen();
  ASSERT_TRUE(f.tiles().item(a).content) << "the same size: taken without a question";
  EXPECT_EQ(f.tiles().rowCount(), 6);
  EXPECT_TRUE(f.fake.shown.empty());
  const ByteBlock converted = *f.tiles().item(a).content;
  EXPECT_EQ(Text(converted.begin() + 1, converted.begin() + 4), "PNG") << "WebP into a .png becomes PNG";

  const fs::path out = f.programDir.path() / "out" / "a.png";
  fs::create_directories(out.parent_path());
  f.fake.chosenFiles = {out.string()};
  exportPicture(f.page(), f.window->services, a);
  ASSERT_EQ(f.fake.fileRequests.size(), 1u);
  EXPECT_EQ(f.fake.fileRequests[0].fileName, "a.png");
  test::settlePictures(&f.page());
  EXPECT_EQ(test::readBytes(out), std::string(converted.begin(), converted.end()));
  f.fake.chosenFiles = {(f.programDir.path() / "out" / "night.png").string()};
  exportPicture(f.page(), f.window->services, f.row("nightmode/res/drawable-xxhdpi/a.png"));
  test::settlePictures(&f.page());
  EXPECT_EQ(test::readBytes(f.programDir.path() / "out" / "night.png"),
            test::readBytes(f.component / "nightmode/res/drawable-xxhdpi/a.png"));
  // No tile selected: the buttons say so.
  f.page().selectRow(-1);
  control<QPushButton>(&f.page(), "按钮导出图片")->click();
  ASSERT_FALSE(f.fake.shown.empty());
  EXPECT_EQ(f.fake.shown.back().kind, "warning");
}

// Counts the whole-file writes begun while it lives, by thread; a worker's
// write can be held until released, and each write can be made to fail.
class WriteThreads {
 public:
  WriteThreads() {
    state().gui = state().workers = 0;
    state().held = state().failing = false;
    setWriteFaultHookForTests([](const char* stage) {
      if (std::string_view(stage) != "write") return false;
      const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
      std::unique_lock lock(state().mutex);
      ++(gui ? state().gui : state().workers);
      if (!gui) state().let.wait(lock, [] { return !state().held; });
      return state().failing;
    });
  }
  ~WriteThreads() {
    release();
    setWriteFaultHookForTests(nullptr);
  }
  WriteThreads(const WriteThreads&) = delete;
  WriteThreads& operator=(const WriteThreads&) = delete;

  void hold() { set(state().held, true); }
  void release() { set(state().held, false); }
  void fail(bool failing) { set(state().failing, failing); }
  int onGuiThread() const { return locked(state().gui); }
  int onWorkers() const { return locked(state().workers); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable let;
    int gui = 0, workers = 0;
    bool held = false, failing = false;
  };
  static State& state() {
    static State shared;
    return shared;
  }
  static void set(bool& flag, bool value) {
    const std::lock_guard lock(state().mutex);
    flag = value;
    state().let.notify_all();
  }
  static int locked(const int& count) {
    const std::lock_guard lock(state().mutex);
    return count;
  }
};

// An export takes the picture as it is when asked for, its unsaved bytes or
// its file, and reads and writes it on a worker: what the page does before
// the worker gets to it, saved or not, does not reach the copy.
TEST(PicturePage, AnExportIsReadAndWrittenOnAWorkerAsThePictureWasWhenAsked) {
  Fixture f;
  // Made after the window, so that they let go before it waits for its exports.
  test::ReadThreads reads;
  WriteThreads writes;
  const fs::path out = f.programDir.path() / "out";
  fs::create_directories(out);
  const int a = f.row("res/drawable-xxhdpi/a.png");

  // Bytes held by a replacement still only in memory; replaced again before
  // they are written.
  f.fake.answers = {true};
  f.replace(a, f.write("wide.png", encoded(filled(8, 6, qRgb(0, 0, 250)), "png")));
  ASSERT_TRUE(f.tiles().item(a).content);
  const ByteBlock asked = *f.tiles().item(a).content;
  writes.hold();
  f.fake.chosenFiles = {(out / "a.png").string()};
  exportPicture(f.page(), f.window->services, a);
  const std::string grey = encoded(filled(8, 6, qRgb(9, 9, 9)), "png");
  PictureItem regreyed = f.tiles().item(a);
  regreyed.content = std::make_shared<const ByteBlock>(grey.begin(), grey.end());
  f.page().changePictures({a, f.tiles().item(a), regreyed}, "替换");
  EXPECT_FALSE(fs::exists(out / "a.png"));
  writes.release();
  test::settlePictures(&f.page());
  EXPECT_EQ(test::readBytes(out / "a.png"), std::string(asked.begin(), asked.end()));

  // Its file, deleted and the deletion saved before it is read.
  const fs::path night = f.component / "nightmode/res/drawable-xxhdpi/a.png";
  const std::string nightBytes = test::readBytes(night);
  const int nightReads = reads.of(night.string());
  reads.hold(night.string());
  f.fake.chosenFiles = {(out / "night.png").string()};
  exportPicture(f.page(), f.window->services, f.row("nightmode/res/drawable-xxhdpi/a.png"));
  f.fake.answers = {true};
  deletePicture(f.page(), f.window->services, f.row("nightmode/res/drawable-xxhdpi/a.png"));
  ASSERT_TRUE(savePictures(f.page(), f.window->services));
  ASSERT_FALSE(fs::exists(night));
  reads.release();
  test::settlePictures(&f.page());
  EXPECT_EQ(test::readBytes(out / "night.png"), nightBytes);

  for (const test::ShownBox& box : f.fake.shown) EXPECT_NE(box.kind, "error") << box.text;
  EXPECT_EQ(reads.of(night.string()), nightReads + 1) << "read once";
  EXPECT_EQ(reads.onGuiThread(), 0);
  EXPECT_EQ(writes.onGuiThread(), 0);
  EXPECT_EQ(writes.onWorkers(), 2);
}

// Closing the window right after an export does not lose it: the window
// waits for the write under way.
TEST(PicturePage, AnExportUnderWayWhenTheWindowGoesIsFinished) {
  Fixture f;
  WriteThreads writes;
  const fs::path out = f.programDir.path() / "last.png";
  writes.hold();
  f.fake.chosenFiles = {out.string()};
  exportPicture(f.page(), f.window->services, f.row("res/drawable-xxhdpi/a.png"));
  // Let go only once the window is surely on its way out.
  std::thread later([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writes.release();
  });
  f.window.reset();
  const bool written = fs::exists(out);
  later.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(test::readBytes(out), test::readBytes(f.component / "res/drawable-xxhdpi/a.png"));
}

// A picture that cannot be exported says so once the worker is done, and
// nothing is left at the chosen path: a file gone since the tiles were read,
// unreadable, not a file, or empty (no picture to export), and a write that
// fails or has no folder to go to.
TEST(PicturePage, AnExportThatCannotBeMadeSaysSoAndLeavesNothing) {
  Fixture f;
  WriteThreads writes;
  const fs::path out = f.programDir.path() / "out";
  fs::create_directories(out);
  test::writeBytes(out / "kept.png", "what was there");
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    const char* picture;
    std::function<void(const fs::path& file)> spoil;
    const char* target;
    bool fails;
  };
  const auto nothing = [](const fs::path&) {};
  const std::vector<Case> cases = {
      {"gone", "res/drawable-xxhdpi/a.png", [](const fs::path& file) { fs::remove(file); }, "gone.png", true},
      {"unreadable", "res/drawable-xhdpi/a.png",
       [](const fs::path& file) { fs::permissions(file, fs::perms::none); }, "locked.png", !root},  // the superuser reads it
      {"a FIFO in its place", "res/drawable/old.jpg",
       [](const fs::path& file) {
         fs::remove(file);
         ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
       },
       "fifo.jpg", true},
      {"empty", "res/drawable-xxhdpi/icon.webp", [](const fs::path& file) { fs::resize_file(file, 0); }, "empty.webp", true},
      {"the write fails", "res/drawable-xxhdpi/bg.9.png", nothing, "kept.png", true},
      {"no such folder", "res/drawable-xxhdpi/bg.9.png", nothing, "missing/bg.9.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.fake.shown.clear();
    c.spoil(f.component / c.picture);
    writes.fail(std::string_view(c.what) == "the write fails");
    const fs::path target = out / c.target;
    f.fake.chosenFiles = {target.string()};
    exportPicture(f.page(), f.window->services, f.row(c.picture));
    EXPECT_TRUE(f.fake.shown.empty()) << "said once the worker is done";
    test::settlePictures(&f.page());
    ASSERT_EQ(f.fake.shown.size(), c.fails ? 1u : 0u);
    if (c.fails) {
      EXPECT_EQ(f.fake.shown[0].kind, "error");
      EXPECT_EQ(f.fake.shown[0].caption, "导出图片"_text);
      EXPECT_EQ(f.fake.shown[0].text, "导出"_text + target.string() + "失败！"_text);
      EXPECT_EQ(fs::exists(target), target.filename() == "kept.png");
    } else {
      EXPECT_TRUE(fs::exists(target));
    }
  }
  EXPECT_EQ(test::readBytes(out / "kept.png"), "what was there") << "a failed write leaves the file as it was";
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(out)) left.insert(entry.path().filename().string());
  const std::set<std::string> written = root ? std::set<std::string>{"kept.png", "locked.png"} : std::set<std::string>{"kept.png"};
  EXPECT_EQ(left, written) << "no temporary file either";
}

// Each button and key of the page reaches its command: without a tile
// selected those that need one say so; with one, each asks what it asks.
TEST(PicturePage, EachButtonAndKeyReachesItsCommand) {
  Fixture f;
  auto click = [&](const char* name) { control<QPushButton>(&f.page(), name)->click(); };
  auto reset = [&] {
    f.fake.shown.clear();
    f.fake.fileRequests.clear();
  };
  f.page().selectRow(-1);
  for (const char* name : {"按钮替换图片", "按钮删除图片", "按钮重命名图片", "按钮导出图片"}) {
    reset();
    click(name);
    ASSERT_EQ(f.fake.shown.size(), 1u) << name;
    EXPECT_EQ(f.fake.shown[0].kind, "warning") << name;
    EXPECT_TRUE(f.fake.fileRequests.empty()) << name;
  }

  const int a = f.row("res/drawable-xxhdpi/a.png");
  QListView* view = f.view();
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* fileTitle;  // the file box asked for, or nullptr
    const char* question;   // the question asked, or nullptr
  };
  const std::vector<Case> cases = {
      {"替换", [&] { click("按钮替换图片"); }, "选择替换的图片", nullptr},
      {"添加", [&] { click("按钮添加图片"); }, "选择要添加的图片", nullptr},
      {"导出", [&] { click("按钮导出图片"); }, "导出图片", nullptr},
      {"删除", [&] { click("按钮删除图片"); }, nullptr, "确认要删除图片res/drawable-xxhdpi/a.png吗？"},
      {"Delete", [&] { QTest::keyClick(view, Qt::Key_Delete); }, nullptr,
       "确认要删除图片res/drawable-xxhdpi/a.png吗？"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f.page().selectRow(a);
    reset();
    c.act();  // every box is cancelled: nothing changes
    ASSERT_EQ(f.fake.fileRequests.size(), c.fileTitle ? 1u : 0u);
    if (c.fileTitle) {
      EXPECT_EQ(f.fake.fileRequests[0].title, textFromUtf8(c.fileTitle));
    }
    ASSERT_EQ(f.fake.shown.size(), c.question ? 1u : 0u);
    if (c.question) {
      EXPECT_EQ(f.fake.shown[0].text, textFromUtf8(c.question));
    }
    EXPECT_FALSE(f.page().hasUnsavedEdits());
  }

  // Enter and a double-click open the picture seen large.
  f.page().selectRow(a);
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(f.window->findChildren<PictureViewerWindow*>().size(), 1);
  view->doItemsLayout();
  const QPoint on = view->visualRect(f.shown().mapFromSource(f.tiles().index(a))).center();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, on);
  EXPECT_EQ(f.window->findChildren<PictureViewerWindow*>().size(), 2);
  for (PictureViewerWindow* viewer : f.window->findChildren<PictureViewerWindow*>()) viewer->close();

  // 重命名 edits the tile's name in place; what is typed renames it, and 保存 writes it.
  f.page().selectRow(a);
  click("按钮重命名图片");
  auto* editor = view->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "a.png");
  editor->setText("c.png");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view hands the typed name over once back in its loop
  ASSERT_GE(f.row("res/drawable-xxhdpi/c.png"), 0);
  reset();
  click("按钮保存图片");
  ASSERT_EQ(f.fake.shown.size(), 1u);
  EXPECT_EQ(f.fake.shown[0].kind, "information");
  EXPECT_TRUE(fs::exists(f.component / "res/drawable-xxhdpi/c.png"));
  EXPECT_FALSE(fs::exists(f.component / "res/drawable-xxhdpi/a.png"));
}

TEST(PicturePage, APictureSeenLargeWithItsNinePatchGuides) {
  test::DecodeThreads decodes;
  test::ReadThreads reads;
  Fixture f;
  openPictureViewer(f.page(), f.row("res/drawable-xxhdpi/bg.9.png"));
  auto* viewer = f.window->findChild<PictureViewerWindow*>();
  ASSERT_NE(viewer, nullptr);
  test::settlePictures(viewer);
  EXPECT_EQ(control<QLabel>(viewer, "标签九宫格")->text(), "九宫格边框有效");
  EXPECT_TRUE(control<QLabel>(viewer, "标签图片信息")->text().startsWith("6×6 · PNG")) << control<QLabel>(viewer, "标签图片信息")->text().toStdString();
  EXPECT_EQ(control<PictureCanvas>(viewer, "画布图片")->shownPicture().size(), QSize(4, 4)) << "the border is drawn as guides, not shown";
  control<QPushButton>(viewer, "按钮原始大小")->click();
  EXPECT_DOUBLE_EQ(control<PictureCanvas>(viewer, "画布图片")->zoom(), 1.0);
  QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(control<PictureCanvas>(viewer, "画布图片"), &wheel);
  EXPECT_DOUBLE_EQ(control<PictureCanvas>(viewer, "画布图片")->zoom(), 1.25);
  EXPECT_EQ(control<PictureCanvas>(viewer, "画布图片")->size(), QSize(5, 5).expandedTo(control<PictureCanvas>(viewer, "画布图片")->minimumSize()));
  control<QPushButton>(viewer, "按钮适应窗口")->click();
  EXPECT_TRUE(control<PictureCanvas>(viewer, "画布图片")->fitting());
  viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(f.window->findChild<PictureViewerWindow*>(), nullptr) << "closed, it is gone";

  // A nine-patch name whose picture carries no border says so.
  test::writeBytes(f.component / "res/drawable-xxhdpi/flat.9.png", encoded(ninePatch(false), "png"));
  f.choose(kComponent);
  control<QPushButton>(&f.style(), "按钮刷新项目")->click();
  f.choose(kComponent);
  f.window->选择夹1()->setCurrentWidget(&f.page());
  openPictureViewer(f.page(), f.row("res/drawable-xxhdpi/flat.9.png"));
  viewer = f.window->findChild<PictureViewerWindow*>();
  ASSERT_NE(viewer, nullptr);
  test::settlePictures(viewer);
  EXPECT_TRUE(control<QLabel>(viewer, "标签九宫格")->text().startsWith("九宫格边框缺失")) << control<QLabel>(viewer, "标签九宫格")->text().toStdString();
  viewer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // A file gone since the tiles were read says so.
  const std::string old = (f.component / "res/drawable/old.jpg").string();
  const int readBefore = reads.of(old);
  fs::remove(old);
  openPictureViewer(f.page(), f.row("res/drawable/old.jpg"));
  viewer = f.window->findChild<PictureViewerWindow*>();
  ASSERT_NE(viewer, nullptr);
  test::settlePictures(viewer);
  EXPECT_EQ(control<QLabel>(viewer, "标签图片信息")->text(), "图片文件已不存在");
  EXPECT_EQ(decodes.onGuiThread(), 0) << "the viewer and the tiles only show what workers decoded";
  EXPECT_EQ(reads.onGuiThread(), 0) << "and read";
  EXPECT_EQ(reads.of(old), readBefore + 1);
}

}  // namespace
}  // namespace quillora
