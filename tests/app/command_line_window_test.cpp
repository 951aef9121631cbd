// Files that reach the window from outside: the command line's FILE and drops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

#include "app/main_window.h"
#include "app/opened_file_pane.h"
#include "package/unpack_window.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "styles/style_page.h"
#include "support/test_window.h"
#include "zip/zip_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::writeBytes;

// Starts with a UTF-8 byte order mark and uses CRLF line ends, so reading the title "Red" also
// shows that neither gets in the way.
const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
    "    <title>Red</title>\r\n</MIUI-Theme>";

// A program window plus a scratch folder of things to open, kept apart from the window's own
// program folder. The base is built first, so the window already exists when the constructor body
// writes the files.
struct Window : test::TestWindow {
  ScratchFolder outside;

  Window() : TestWindow({.extractorTarget = "/usr/bin/unzip"}) {
    writeBytes(outside.path() / "mytheme/description.xml", kDescription);
    writeBytes(outside.path() / "mytheme/notes.txt", "notes");
    // Stored entries with the attributes another tool writes, a component archive among them.
    const std::string component = test::buildArchive({{"theme_values.xml", "<MIUI_Theme_Values/>"}});
    // The upper-case extension is deliberate input: the tests below expect it to be taken as a
    // package just like ".mtz".
    writeBytes(outside.path() / "Red.MTZ",
               test::buildArchive({{"description.xml", kDescription}, {"com.android.contacts", component}}));
  }

  QString statusText() { return window->状态条1窗格0->text(); }
};

TEST(OpenedFile, APackageIsUnpackedAndAProjectOpenedWhateverPointsAtIt) {
  struct Case {
    const char* what;
    const char* path;  // below the scratch folder
    const char* folder;
  };
  for (const Case& c : {Case{"the project folder", "mytheme", "mytheme"},
                        Case{"its description.xml", "mytheme/description.xml", "mytheme"}}) {
    SCOPED_TRACE(c.what);
    // A new window for each case, so a project opened by the first cannot make the second pass.
    Window w;
    openPathInWindow(*w.window, w.outside / c.path);
    EXPECT_EQ(w.state.projectFolder, w.outside / c.folder);
    EXPECT_EQ(w.statusText(), QString::fromUtf8("当前工程：mytheme"));
    EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题名称")->text(), "Red");
    EXPECT_TRUE(w.fake.shown.empty());
  }

  Window w;
  openPathInWindow(*w.window, w.outside / "Red.MTZ");
  // The guarded pointer turns null when the dialog is destroyed, which is how the test learns that
  // unpacking has ended. The dialog must still be there once openPathInWindow has returned.
  QPointer<UnpackWindow> dialog = w->findChild<UnpackWindow*>();
  ASSERT_TRUE(dialog) << "the same window as File > Unpack";
  EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());
  // Waiting runs the event loop, so the dialog can work and close by itself; no button is pressed
  // here.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
  // The unpacked project lands under the program folder's themes, not beside the package in the
  // scratch folder.
  EXPECT_EQ(w.state.projectFolder, w.programDir / "themes/Red");
  EXPECT_EQ(w.statusText(), QString::fromUtf8("当前工程：Red"));
  // findText gives -1 when the entry is absent; 0 means the component is the first style folder
  // listed.
  EXPECT_EQ(control<QComboBox>(w->页样式编辑(), "组合框样式目录")->findText("com.android.contacts"), 0);
}

TEST(OpenedFile, WhatCannotBeOpenedSaysSoAndChangesNothing) {
  struct Case {
    const char* what;
    std::string path;
    const char* message;  // the start of the error's text
  };
  // The window is shared and already has a project, so "changes nothing" is tested against a real
  // value that a failed open could overwrite.
  Window w;
  openPathInWindow(*w.window, w.outside / "mytheme");
  // The root folder exists, yet it is refused with a message of its own rather than reported as
  // missing or as the wrong kind of file.
  const Case cases[] = {
      {"a missing file", w.outside / "gone.mtz", "找不到文件或目录："},
      {"some other file", w.outside / "mytheme/notes.txt", "只能打开.mtz主题包、description.xml或工程目录："},
      {"the root folder", "/", "工程不能放置于磁盘根目录！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's message, so that the count of one below belongs to this case.
    w.fake.shown.clear();
    openPathInWindow(*w.window, c.path);
    // Must stop the test on failure, since the next lines index the first message.
    ASSERT_EQ(w.fake.shown.size(), 1u);
    EXPECT_EQ(w.fake.shown[0].kind, "error");
    EXPECT_EQ(w.fake.shown[0].caption, "打开"_text);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(w.fake.shown[0].text.rfind(textFromUtf8(c.message), 0), 0u)
        << "shown: " << textToUtf8(w.fake.shown[0].text);
    EXPECT_EQ(w.state.projectFolder, w.outside / "mytheme");
    EXPECT_FALSE(w->findChild<UnpackWindow*>());
  }
}

// A drag over the window as the desktop delivers it: enter, then drop.
struct Drag {
  // The events hold just a pointer to this data, so it lives in the Drag and serves both enter and
  // drop.
  QMimeData data;
  explicit Drag(const QList<QUrl>& urls) { data.setUrls(urls); }
  bool enter(QWidget* window) {
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the window's answer can be read from the event
    // straight away.
    QApplication::sendEvent(window, &event);
    return event.isAccepted();
  }
  bool drop(QWidget* window) {
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
    return event.isAccepted();
  }
};

QUrl fileUrl(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST(FileDrop, TakesOnePackageDescriptionOrProjectFolderAndRefusesTheRest) {
  Window w;
  writeBytes(w.outside.path() / "picture.png", "\x89PNG");
  struct Case {
    const char* what;
    QList<QUrl> urls;
    bool taken;
  };
  // Two files are refused although either alone would be taken, and a web address is refused even
  // though it ends in ".mtz". A missing file is turned away at the enter, without the error
  // message that openPathInWindow gives for it.
  const Case cases[] = {
      {"a package", {fileUrl(w.outside / "Red.MTZ")}, true},
      {"a description.xml", {fileUrl(w.outside / "mytheme/description.xml")}, true},
      {"a project folder", {fileUrl(w.outside / "mytheme")}, true},
      {"another file", {fileUrl(w.outside / "picture.png")}, false},
      {"a missing file", {fileUrl(w.outside / "gone.mtz")}, false},
      {"two files", {fileUrl(w.outside / "Red.MTZ"), fileUrl(w.outside / "mytheme")}, false},
      {"a web address", {QUrl("https://example.invalid/Red.mtz")}, false},
  };
  EXPECT_TRUE(w->acceptDrops());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drag drag(c.urls);
    EXPECT_EQ(drag.enter(w.window.get()), c.taken);
    // Accepted rows stop at the enter, so no row should open a project. Refused rows are dropped
    // anyway, to show that the drop checks for itself.
    if (!c.taken) {
      EXPECT_FALSE(drag.drop(w.window.get()));
    }
  }
  // Gives work put off to the event loop time to run; without it a late opening would go
  // unnoticed.
  QTest::qWait(20);
  EXPECT_TRUE(w.state.projectFolder.empty()) << "refused drops open nothing";
  EXPECT_TRUE(w.fake.shown.empty());
}

TEST(FileDrop, ADropDoesWhatTheCommandLineDoes) {
  {
    Window w;
    Drag drag({fileUrl(w.outside / "mytheme")});
    ASSERT_TRUE(drag.enter(w.window.get()));
    ASSERT_TRUE(drag.drop(w.window.get()));
    // Waits for the result, so the test holds whether the opening happens inside the drop or in a
    // later turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.state.projectFolder.empty(); }, 5000));
    EXPECT_EQ(w.state.projectFolder, w.outside / "mytheme");
    EXPECT_EQ(w.statusText(), QString::fromUtf8("当前工程：mytheme"));
  }
  Window w;
  Drag drag({fileUrl(w.outside / "Red.MTZ")});
  ASSERT_TRUE(drag.enter(w.window.get()));
  ASSERT_TRUE(drag.drop(w.window.get()));
  QPointer<UnpackWindow> dialog;
  // The lambda assigns and tests at once, catching the dialog while it is up, before it closes by
  // itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = w->findChild<UnpackWindow*>()); }, 5000));
  // While the unpack window is up, nothing more is taken.
  Drag another({fileUrl(w.outside / "mytheme")});
  // This same folder was accepted by a window without the dialog above, so the refusal comes from
  // the unpacking under way.
  EXPECT_FALSE(another.enter(w.window.get()));
  EXPECT_FALSE(another.drop(w.window.get()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
  EXPECT_EQ(w.state.projectFolder, w.programDir / "themes/Red");
  // A refused drop that was merely postponed would replace the project in this interval.
  QTest::qWait(20);
  EXPECT_EQ(w.state.projectFolder, w.programDir / "themes/Red");
}

}  // namespace
}  // namespace quillora
