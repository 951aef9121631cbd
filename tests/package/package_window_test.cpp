/*
 * Runs the pack and unpack windows in a live Qt event loop and checks what the user sees while a
 * worker thread does the job. The earlier tests start from the menu commands with faked file and
 * question dialogs and let the real pipelines run. Later ones replace or wrap a window's pipeline
 * before showing it, and use atomics to hold the worker at a known step while the GUI thread looks
 * at the window or asks for a stop. The application state is expected to change only after the
 * work has ended. The last two tests use PipelineThread without a window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/main_window.h"
#include "app/package_commands.h"
#include "package/pack_window.h"
#include "package/pipeline_thread_qt.h"
#include "package/unpack_window.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "styles/style_page.h"
#include "support/scratch.h"
#include "support/test_window.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

using test::ScratchFolder;
using test::writeBytes;
using test::writeTree;

// Begins with the UTF-8 byte order mark and ends its lines in CRLF. The title Red is the text
// expected in the theme name field after unpacking.
const std::string kDescription =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MIUI-Theme>\r\n"
    "    <title>Red</title>\r\n    <author>Li</author>\r\n"
    "    <version>1.0</version>\r\n    <uiVersion>5</uiVersion>\r\n</MIUI-Theme>";

// Adds a second scratch folder for packages, so that comparisons of the themes tree see only what
// the pipelines put there.
struct Window : test::TestWindow {
  ScratchFolder downloads;

  Window() : TestWindow({.extractorTarget = "/usr/bin/unzip"}) {}

  // A package whose component com.android.contacts holds one style file.
  Text package(const std::string& name) {
    // For Red.mtz the contents lie in root-Red.mtz, beside the package without taking its path.
    const std::filesystem::path root = downloads.path() / ("root-" + name);
    writeTree(root, {{"description.xml", kDescription}, {"wallpaper/default_wallpaper.jpg", "not a picture"}});
    writeTree(downloads.path() / "contacts", {{"theme_values.xml", "<MIUI_Theme_Values/>"}});
    // The component has to be zipped first: it must already lie in root as one file when root
    // itself is packed, which gives an archive inside an archive.
    EXPECT_EQ(compressPath(downloads / "contacts", (root / "com.android.contacts").string()), 1);
    EXPECT_EQ(compressPath(root.string(), downloads / name), 1);
    return downloads / name;
  }
};

// What the status label shows each time pending events are processed, and
// whether a progress dialog was up at such a moment.
struct StatusRecorder {
  // The recorder can outlive the window it watches. QPointer becomes null when the label is
  // destroyed, and the timer then skips it.
  QPointer<QLabel> label;
  QStringList seen;
  bool sawProgress = false;
  QTimer timer;

  explicit StatusRecorder(QLabel* watched) : label(watched) {
    // An interval of zero fires once per turn of the event loop, so a text that is set and
    // replaced within one turn is not recorded.
    timer.setInterval(0);
    // The lambda holds this, but the connection ends with the timer, which is a member, so it
    // cannot run after the recorder is gone.
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (label && !label->text().isEmpty() && (seen.isEmpty() || seen.last() != label->text()))
        seen << label->text();
      // sawProgress is never reset: one visible progress dialog at one tick is enough.
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(widget) && widget->isVisible()) sawProgress = true;
    });
    timer.start();
  }
};

// Checks what both windows have in common at the moment they open. Call it straight after the
// command, before the event loop turns, since it expects an empty status and a visible cancel
// button.
template <typename Dialog>
void expectPipelineFrame(Dialog* dialog, const char* caption) {
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(caption));
  EXPECT_EQ(dialog->size(), QSize(357, 78));
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "fixed border";
  const Qt::WindowFlags flags = dialog->windowFlags();
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint));
  EXPECT_EQ(control<QLabel>(dialog, "标签状态")->objectName(), QString::fromUtf8("标签状态"));
  EXPECT_EQ(control<QLabel>(dialog, "标签状态")->size(), QSize(280, 16));
  EXPECT_EQ(control<QPushButton>(dialog, "按钮关闭")->text(), QString::fromUtf8("关闭"));
  // Both lookups must give the same widget, so the object names can be relied on by the tests that
  // use findChild directly.
  EXPECT_EQ(dialog->template findChild<QPushButton*>(QString::fromUtf8("按钮关闭")),
            control<QPushButton>(dialog, "按钮关闭"));
  EXPECT_TRUE(control<QLabel>(dialog, "标签状态")->text().isEmpty()) << "the work waits for the event loop";
  EXPECT_TRUE(control<QPushButton>(dialog, "按钮关闭")->isHidden());
  EXPECT_EQ(dialog->template findChild<QPushButton*>(QString::fromUtf8("按钮取消")),
            control<QPushButton>(dialog, "按钮取消"));
  EXPECT_EQ(control<QPushButton>(dialog, "按钮取消")->text(), QString::fromUtf8("取消"));
  EXPECT_TRUE(control<QPushButton>(dialog, "按钮取消")->isVisible() &&
              control<QPushButton>(dialog, "按钮取消")->isEnabled())
      << "the work can be stopped";
  // The two buttons share one place and take turns being visible: 取消 during the work, 关闭 after it.
  EXPECT_EQ(control<QPushButton>(dialog, "按钮取消")->geometry(), control<QPushButton>(dialog, "按钮关闭")->geometry())
      << "where 关闭 will stand";
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), dialog) << "the main window takes no input meanwhile";
}

TEST(UnpackWindow, ASuccessfulUnpackRefreshesTheViewsAndCloses) {
  Window w;
  w.fake.chosenFiles.push_back(w.package("Red.mtz"));
  unpackCommand(*w.window);

  ASSERT_EQ(w.fake.fileRequests.size(), 1u);
  const FileDialogRequest& request = w.fake.fileRequests[0];
  EXPECT_EQ(request.title, "选择主题包"_text);
  EXPECT_EQ(request.filterName, "Miui主题包(*.mtz)"_text);
  EXPECT_EQ(request.filterPattern, "*.mtz");
  EXPECT_EQ(request.fileName, "");
  EXPECT_EQ(request.folder, "");
  // The command has already returned here with its window open, so it does not block until the
  // work is done.
  auto* dialog = w->findChild<UnpackWindow*>();
  ASSERT_TRUE(dialog);
  expectPipelineFrame(dialog, "Mtz解包");
  EXPECT_TRUE(w.state.projectFolder.empty()) << "nothing runs before the event loop does";

  StatusRecorder recorder(control<QLabel>(dialog, "标签状态"));
  // qWaitFor keeps processing events until the condition holds or five seconds pass. A successful
  // unpack removes its own window, so the dialog pointer must not be used after this line.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->findChild<UnpackWindow*>(); }, 5000));

  ASSERT_GE(recorder.seen.size(), 4);
  EXPECT_EQ(recorder.seen[0], QString::fromUtf8("创建目录..."));
  EXPECT_EQ(recorder.seen[1], QString::fromUtf8("正在解压Red.mtz"));
  // Compared as a set, so the two entries may come out in either order. The picture in the
  // wallpaper folder is not in the set: a status naming it would fail the test.
  const QStringList rest = recorder.seen.mid(2);
  EXPECT_EQ(QSet<QString>(rest.begin(), rest.end()),
            (QSet<QString>{QString::fromUtf8("解压缩description.xml"), QString::fromUtf8("解压缩com.android.contacts")}));
  EXPECT_EQ(w.state.projectName, "Red");
  EXPECT_EQ(w->状态条1窗格0->text(), QString::fromUtf8("当前工程：Red"));
  EXPECT_EQ(control<QLineEdit>(w->页基本信息(), "编辑框主题名称")->text(), "Red");
  // Index 0 means the component was found and is the first choice in the list; a missing text
  // would give -1.
  EXPECT_EQ(control<QComboBox>(w->页样式编辑(), "组合框样式目录")->findText("com.android.contacts"), 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Two ways to end without a project: a file that is no package, and a user who refuses the
// replacement. In both the window must stay open with its reason until it is dismissed.
TEST(UnpackWindow, AFailedUnpackKeepsItsStatusUntilTheCloseButton) {
  struct Case {
    const char* what;
    bool existingProject;
    const char* status;
  };
  // Refusing the replacement reads 用户取消, while stopping a running job reads 已取消 in the later
  // tests; the two endings are told apart by their text.
  for (const Case& c : {Case{"a picture named x.mtz", false, "未找到description.xml，非法的mtz文件！"},
                        Case{"No to replacing", true, "用户取消"}}) {
    SCOPED_TRACE(c.what);
    Window w;
    Text path;
    if (c.existingProject) {
      // The folder themes/Red must exist before the unpack starts, otherwise there is nothing to
      // replace and no question is asked.
      writeBytes(w.programDir.path() / "themes/Red/description.xml", kDescription);
      path = w.package("Red.mtz");
      w.fake.answers.push_back(false);
    } else {
      path = w.downloads / "x.mtz";
      // The bytes open with the PNG signature, so only the file name suggests a package. No
      // question may be shown and no themes/x folder may remain.
      writeBytes(path, "\x89PNG\r\n\x1A\n picture");
    }
    w.fake.chosenFiles.push_back(path);
    unpackCommand(*w.window);
    // Held in a QPointer because the checks below go on until the window has been deleted, and
    // isNull is how they notice it.
    QPointer<UnpackWindow> dialog = w->findChild<UnpackWindow*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(dialog, "按钮关闭")->isVisible(); }, 5000));

    EXPECT_EQ(control<QLabel>(dialog, "标签状态")->text(), QString::fromUtf8(c.status));
    if (c.existingProject) {
      ASSERT_EQ(w.fake.shown.size(), 1u);
      EXPECT_EQ(w.fake.shown[0].kind, "question");
      EXPECT_EQ(w.fake.shown[0].caption, "解包"_text);
      EXPECT_EQ(w.fake.shown[0].text, "Red工程已经存在，是否替换原有工程？"_text);
      EXPECT_TRUE(w.fake.shown[0].defaultNo);
    } else {
      EXPECT_TRUE(w.fake.shown.empty());
      EXPECT_FALSE(std::filesystem::exists(w.programDir.path() / "themes/x"));
    }
    EXPECT_TRUE(w.state.projectFolder.empty());

    QTest::keyClick(dialog, Qt::Key_Escape);
    // Deletion may be deferred to the event loop, so the loop gets 20 ms to carry it out before
    // the window is checked to be still there.
    QTest::qWait(20);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible()) << "Escape does not close it";
    EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());

    // The button took the focus as it appeared: Return closes the window.
    EXPECT_EQ(QApplication::focusWidget(), control<QPushButton>(dialog, "按钮关闭"));
    EXPECT_TRUE(control<QPushButton>(dialog, "按钮关闭")->isDefault());
    // The key goes to the focused widget, as a real keyboard would send it, and not straight to
    // the button by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w->状态条1窗格0->text().isEmpty());
  }
}

TEST(PackWindow, CommandsWithoutAProjectOrAPathOpenNothing) {
  Window w;
  packCommand(*w.window);
  ASSERT_EQ(w.fake.shown.size(), 1u);
  EXPECT_EQ(w.fake.shown[0].kind, "error");
  EXPECT_EQ(w.fake.shown[0].caption, "封包"_text);
  EXPECT_EQ(w.fake.shown[0].text, "没有可封包的工程！"_text);
  EXPECT_TRUE(w.fake.fileRequests.empty());

  unpackCommand(*w.window);  // cancelled
  // With a project folder set, the pack command gets past its error and asks for a path. The two
  // requests counted below are therefore one from unpacking and one from packing.
  w.state.projectFolder = w.programDir / "themes/Red";
  packCommand(*w.window);  // cancelled
  EXPECT_EQ(w.fake.fileRequests.size(), 2u);
  EXPECT_FALSE(w->findChild<UnpackWindow*>());
  EXPECT_FALSE(w->findChild<PackWindow*>());
}

TEST(PackWindow, PacksWithProgressForCopiesAndEndsWithTheCloseButton) {
  Window w;
  const std::filesystem::path project = w.programDir.path() / "themes/Red";
  // The folder is written as Wallpaper, yet the status and the packed entry below are expected as
  // wallpaper, so this also covers the lowering of folder names on the way through.
  writeTree(project, {{"description.xml", kDescription},
                      {"Wallpaper/default_wallpaper.jpg", "not a picture"},
                      {"Wallpaper/default_lock_wallpaper.jpg", "\xFF\xD8 l"},
                      {"com.android.contacts/theme_values.xml", "<MIUI_Theme_Values/>"}});
  w.state.projectFolder = project.string();
  w.state.projectName = "Red";
  // The package goes beside the project folder, not into it. The dialog is expected to suggest
  // that same folder, with the project name plus .mtz as file name.
  const Text package = w.programDir / "themes/Red.mtz";
  w.fake.chosenFiles.push_back(package);
  packCommand(*w.window);

  ASSERT_EQ(w.fake.fileRequests.size(), 1u);
  const FileDialogRequest& request = w.fake.fileRequests[0];
  EXPECT_EQ(request.title, "保存主题包"_text);
  EXPECT_EQ(request.filterName, "Miui主题包(*.mtz)"_text);
  EXPECT_EQ(request.filterPattern, "*.mtz");
  EXPECT_EQ(request.fileName, "Red.mtz");
  EXPECT_EQ(request.folder, w.programDir / "themes");
  EXPECT_EQ(request.defaultSuffix, "mtz");
  QPointer<PackWindow> dialog = w->findChild<PackWindow*>();
  ASSERT_TRUE(dialog);
  expectPipelineFrame(dialog.data(), "Mtz封包");

  StatusRecorder recorder(control<QLabel>(dialog, "标签状态"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return control<QPushButton>(dialog, "按钮关闭")->isVisible(); }, 5000));
  EXPECT_EQ(recorder.seen.first(), QString::fromStdString(package));
  EXPECT_TRUE(recorder.seen.contains(QString::fromUtf8("复制wallpaper")));
  EXPECT_TRUE(recorder.seen.contains(QString::fromUtf8("压缩com.android.contacts")));
  EXPECT_TRUE(recorder.seen.contains(QString::fromUtf8("压缩主题包")));
  EXPECT_TRUE(recorder.sawProgress) << "the folder copy shows its progress";
  // The last status names the package and its size.
  const QString finished = QString::fromUtf8("封包完成：") + QString::fromStdString(package) + QString::fromUtf8("（") +
                           toQString(packageSizeText(std::filesystem::file_size(package))) + QString::fromUtf8("）");
  EXPECT_EQ(recorder.seen.last(), finished);
  EXPECT_EQ(control<QLabel>(dialog, "标签状态")->text(), finished);
  EXPECT_EQ(control<QProgressBar>(dialog, "进度条状态")->value(),
            control<QProgressBar>(dialog, "进度条状态")->maximum())
      << "the last step ends full";
  EXPECT_EQ(QApplication::activeModalWidget(), dialog.data());

  // Read back from the finished file by the tests' own reader. The component must be a single
  // entry with no trailing slash, which means it was zipped into a file and not copied as a
  // folder.
  const auto entries = test::zipFileEntries(package);
  EXPECT_TRUE(entries.count("wallpaper/default_lock_wallpaper.jpg"));
  EXPECT_TRUE(entries.count("com.android.contacts"));
  EXPECT_FALSE(std::filesystem::exists(project / "temp"));

  control<QPushButton>(dialog, "按钮关闭")->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PackWindow, ThePackageSizeIsShownInTheUnitThatSuitsIt) {
  // The unit changes at 1024, 1024² and 1024³ bytes, and GB gets two decimals instead of one. The
  // unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in KB and
  // 1023.999 is shown as 1024.0. For the MB case, 400000 / 1048576 is 0.38, which gives 221.4.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 字节"},          {1023, "1023 字节"},       {1024, "1.0 KB"},
      {1536, "1.5 KB"},       {1048575, "1024.0 KB"},    {221 * 1048576ull + 400000, "221.4 MB"},
      {3ull << 30, "3.00 GB"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(packageSizeText(bytes), textFromUtf8(shown)) << bytes;
  EXPECT_EQ(finishedPackStatus("/nowhere/Red.mtz"), "封包完成"_text) << "no package, nothing to name";
}

TEST(PipelineWindows, CancelAsksTheWorkToStopAndTheWindowSaysItStopped) {
  Window w;
  // A copy taken before either run, to compare with once both were cancelled.
  const AppState before = w.state;
  auto* pack = makePackWindow(*w.window, w.programDir / "Red.mtz");
  auto* unpack = makeUnpackWindow(*w.window, w.downloads / "Red.mtz");
  // A slow run that looks for the request between its parts, as the pipelines do.
  auto slow = [&](const std::function<void(const Text&)>& setStatus, const std::function<bool()>& cancelRequested) {
    setStatus("第一步"_text);
    // A thousand parts of 10 ms take at least ten seconds, longer than the five-second waits
    // below. A stop request that never arrives therefore fails the wait instead of passing because
    // the run ended by itself.
    for (int part = 0; part < 1000; ++part) {
      // The function object is tested before it is called, since calling an empty std::function
      // throws.
      if (cancelRequested && cancelRequested()) {
        setStatus("已取消"_text);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // Replaced before show(), so that the run started by the event loop is this one. The references
  // it captures belong to the test body.
  pack->pipeline = [&](const Text&, const AppState&, const PackContext& c) {
    return slow(c.setStatus, c.cancelRequested) ? PackOutcome{PackEnd::Cancelled, "已取消"_text, {}}
                                                  : PackOutcome{PackEnd::Done, "封包完成"_text, {}};
  };
  unpack->pipeline = [&](const Text&, AppState& state, const UnpackContext& c) {
    if (slow(c.setStatus, c.cancelRequested)) return UnpackResult{UnpackOutcome::Cancelled, "已取消"_text, {}};
    // Reached only by a run that was not cancelled; the last check would notice this folder in the
    // application state.
    state.projectFolder = "/nowhere";
    return UnpackResult{UnpackOutcome::Installed, "", {}};
  };
  for (QDialog* dialog : {static_cast<QDialog*>(pack), static_cast<QDialog*>(unpack)}) {
    SCOPED_TRACE(dialog->windowTitle().toStdString());
    auto* cancel = dialog->findChild<QPushButton*>(QString::fromUtf8("按钮取消"));
    auto* close = dialog->findChild<QPushButton*>(QString::fromUtf8("按钮关闭"));
    auto* status = dialog->findChild<QLabel*>(QString::fromUtf8("标签状态"));
    ASSERT_TRUE(cancel && close && status);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text() == QString::fromUtf8("第一步"); }, 5000));
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(close->isVisible());
    cancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 5000)) << "the work stopped at its next part";
    EXPECT_EQ(status->text(), QString::fromUtf8("已取消"));
    EXPECT_FALSE(cancel->isVisible());
    close->click();
    // Delivers pending deferred deletions at once, so a dialog that was merely scheduled for
    // deletion is gone before the next one is shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(w.state.projectFolder, before.projectFolder) << "the cancelled unpack opened nothing";
}

// Each run has two steps: the first stops at a quarter until the test has read the bar, the second
// counts to its end. One bar has to cover both without moving backwards.
TEST(PipelineWindows, AProgressBarUnderTheStatusShowsTheLatestCountOfTheStep) {
  Window w;
  auto* pack = makePackWindow(*w.window, w.programDir / "Red.mtz");
  auto* unpack = makeUnpackWindow(*w.window, w.downloads / "Red.mtz");
  std::atomic<bool> release{false};
  auto steps = [&](const std::function<void(const Text&)>& setStatus,
                   const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    setStatus("第一步"_text);
    // A total of 4,000,000,000 is above 2,147,483,647, the largest 32-bit int, so the window has
    // to scale the counts before giving them to QProgressBar.
    progress(0, 4'000'000'000ull);
    progress(1'000'000'000ull, 4'000'000'000ull);  // beyond what an int counts
    // Holds the worker for up to five seconds (500 times 10 ms) so that the bar can be read with
    // the first step at one quarter.
    for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setStatus("第二步"_text);
    // A new step starts again from zero. Shown as it comes, this count would pull the bar back.
    progress(0, 3);
    progress(3, 3);
  };
  pack->pipeline = [&](const Text&, const AppState&, const PackContext& c) {
    steps(c.setStatus, c.progress);
    // No package was written, so the label keeps the last step.
    return PackOutcome{PackEnd::CannotWrite, "第二步"_text, {}};
  };
  unpack->pipeline = [&](const Text&, AppState&, const UnpackContext& c) {
    steps(c.setStatus, c.progress);
    // An outcome other than success keeps the window open, and the bar and status can still be
    // read after the run.
    return UnpackResult{UnpackOutcome::NoDescription, "第二步"_text, {}};
  };
  for (QDialog* dialog : {static_cast<QDialog*>(pack), static_cast<QDialog*>(unpack)}) {
    SCOPED_TRACE(dialog->windowTitle().toStdString());
    // The first dialog's round leaves this true. Without the reset the second worker would not
    // pause, and the bar could be past the first step before it is read.
    release = false;
    auto* bar = dialog->findChild<QProgressBar*>(QString::fromUtf8("进度条状态"));
    auto* status = dialog->findChild<QLabel*>(QString::fromUtf8("标签状态"));
    auto* close = dialog->findChild<QPushButton*>(QString::fromUtf8("按钮关闭"));
    ASSERT_TRUE(bar && status && close);
    EXPECT_GE(bar->y(), status->geometry().bottom()) << "under the status text";
    EXPECT_LE(bar->geometry().bottom(), dialog->height());
    EXPECT_EQ(bar->value(), bar->minimum()) << "empty before the work";
    // One bar over both steps: it never goes back when the second begins.
    std::vector<int> values;
    // Connected before show(), so that the first change is recorded too.
    QObject::connect(bar, &QProgressBar::valueChanged, dialog, [&values](int value) { values.push_back(value); });
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > bar->minimum(); }, 5000));
    EXPECT_EQ(status->text(), QString::fromUtf8("第一步"));
    // The filled share of the bar, worked out from its own limits so that the test does not depend
    // on the range the window chose.
    const double shown = double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum());
    EXPECT_GT(shown, 0.0);
    EXPECT_LT(shown, 0.25) << "a quarter of the first step is less than a quarter of the run";
    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 5000));
    // Equal neighbours are allowed; only a step back fails.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(status->text(), QString::fromUtf8("第二步"));
    EXPECT_EQ(bar->value(), bar->maximum()) << "the last count of the last step";
    close->click();
  }
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on to the widget. Returning true would swallow it and the window
    // would no longer be painted.
    return false;
  }
};

TEST(UnpackWindow, TheWorkRunsOnAWorkerWhileTheWindowStaysAliveAndTurnsClosingIntoACancel) {
  Window w;
  // The replaced pipeline ends by naming this folder as the project, so the views have a
  // description to read when the state is taken over.
  writeBytes(w.programDir.path() / "themes/Red/description.xml", kDescription);
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id questionThread, workThread;
  // The init-capture copies the present handler before the assignment replaces it, so the wrapper
  // notes its thread and then passes the question to the fake instead of calling itself.
  w->dialogs.question = [&, asked = w->dialogs.question](const Text& caption, const Text& text, bool defaultNo) {
    questionThread = std::this_thread::get_id();
    return asked(caption, text, defaultNo);
  };
  w.fake.answers = {true};

  // A slow pipeline that waits for the test between its steps; were it run on
  // the GUI thread, nothing below would happen until it gave up waiting.
  std::atomic<bool> release{false};
  // Only compared with the address of w.state, never followed. The worker writes it before sending
  // its first status, and the GUI thread reads it after that status has arrived.
  const AppState* workState = nullptr;
  bool answer = false, stopAsked = false;
  auto* dialog = makeUnpackWindow(*w.window, w.downloads / "Red.mtz");
  dialog->pipeline = [&](const Text&, AppState& state, const UnpackContext& context) {
    workThread = std::this_thread::get_id();
    workState = &state;
    context.setStatus("第一步"_text);
    for (int i = 0; i < 500 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Read after the release, by which time the test has already tried to close the window, so the
    // request must be visible here.
    stopAsked = context.cancelRequested();  // and ignored: the work ends as it would have
    // The worker waits in this call until the question has been answered on the GUI thread.
    answer = context.askReplace("Red工程已经存在，是否替换原有工程？"_text);
    context.setStatus("第二步"_text);
    state.projectFolder = w.programDir / "themes/Red";
    state.projectName = "Red";
    return UnpackResult{};
  };
  QPointer<UnpackWindow> watched = dialog;
  PaintCounter painted;
  dialog->installEventFilter(&painted);
  dialog->show();

  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return control<QLabel>(dialog, "标签状态")->text() == QString::fromUtf8("第一步"); }, 5000));
  EXPECT_FALSE(release) << "the status came while the work was still running";
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(5);
  // Taken after the window has come up, so only paints that follow the update() below count.
  const int paintsBefore = painted.paints;
  dialog->update();
  // Three ticks show that timers still fire, and the extra paint shows that drawing still works. A
  // GUI thread blocked by the work could deliver neither.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3 && painted.paints > paintsBefore; }, 2000))
      << "events are processed and the window is repainted while the work runs";
  // close() returns false because the window refuses to go while the worker runs. It takes the
  // attempt as a request to stop, which is why 取消 is disabled afterwards.
  EXPECT_FALSE(dialog->close());
  EXPECT_FALSE(control<QPushButton>(dialog, "按钮取消")->isEnabled()) << "closing asked the work to stop";
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible()) << "the window stays until the work has ended";
  EXPECT_EQ(QApplication::activeModalWidget(), dialog);
  EXPECT_TRUE(w.state.projectFolder.empty()) << "the state changes only once the work has ended";
  EXPECT_NE(workState, &w.state);

  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 5000));
  EXPECT_NE(workThread, gui);
  EXPECT_TRUE(stopAsked);
  EXPECT_EQ(questionThread, gui) << "the question box is shown by the GUI thread";
  EXPECT_TRUE(answer) << "the worker got the user's answer";
  ASSERT_EQ(w.fake.shown.size(), 1u);
  EXPECT_EQ(w.fake.shown[0].text, "Red工程已经存在，是否替换原有工程？"_text);
  EXPECT_EQ(w.state.projectFolder, w.programDir / "themes/Red");
  EXPECT_EQ(w->状态条1窗格0->text(), QString::fromUtf8("当前工程：Red"));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Holds the work, on its own thread, until the window asks it to stop: the
// run is then in its middle, with checks ahead of it.
void holdUntilStopAsked(const std::function<bool()>& cancelRequested, std::atomic<bool>& held) {
  // Set before the loop: the test waits for this flag and only then asks for the stop, so the
  // request cannot arrive before the worker is parked. The callers also use it to hold just once.
  // After about five seconds the loop gives up, so a lost request does not hang the run.
  held = true;
  for (int i = 0; i < 500 && !cancelRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Button and Escape leave the window open with its final status. Closing and WindowGoing end with
// the window gone, so the helpers below treat the two pairs differently.
enum class StopBy { Button, Escape, Closing, WindowGoing };

// Asks the running work to stop as a user would, or as the program does
// when the window goes away under it.
void askToStop(QDialog* dialog, QPushButton* cancel, StopBy by) {
  switch (by) {
    // Returns at once, because the cancel button is destroyed together with the dialog and the
    // checks after the switch would use it.
    case StopBy::WindowGoing: delete dialog; return;  // waits for the work to end
    case StopBy::Button: QTest::mouseClick(cancel, Qt::LeftButton); break;
    // Sent to the widget that has the focus, or to the dialog when there is none, so the key takes
    // the route of a real key press.
    case StopBy::Escape: QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape); break;
    case StopBy::Closing: EXPECT_FALSE(dialog->close()) << "the window waits for the work to stop"; break;
  }
  EXPECT_FALSE(cancel->isEnabled()) << "asked once";
  EXPECT_TRUE(dialog->isVisible());
}

// After a stop: by the button or Escape the window says 已取消 and offers
// 关闭; by closing it goes once the work has stopped.
void expectStopped(QPointer<QDialog> dialog, StopBy by) {
  if (by == StopBy::Closing || by == StopBy::WindowGoing) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
    return;
  }
  auto* close = dialog->findChild<QPushButton*>(QString::fromUtf8("按钮关闭"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return close->isVisible(); }, 5000));
  EXPECT_EQ(dialog->findChild<QLabel*>(QString::fromUtf8("标签状态"))->text(), QString::fromUtf8("已取消"));
  EXPECT_TRUE(dialog->findChild<QPushButton*>(QString::fromUtf8("按钮取消"))->isHidden());
  // Relies on 关闭 having the focus once the work has ended, so that Return alone dismisses the
  // window.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog.data(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 5000));
}

const StopBy kStops[] = {StopBy::Button, StopBy::Escape, StopBy::Closing, StopBy::WindowGoing};

TEST(UnpackWindow, CancelledBetweenEntriesTheEarlierProjectStaysAndNothingIsLeft) {
  for (StopBy by : kStops) {
    SCOPED_TRACE(static_cast<int>(by));
    Window w;
    const std::filesystem::path themes = w.programDir.path() / "themes";
    // notes.txt is not in the package. If the old project were replaced, or the package unpacked
    // over it, the tree would no longer match the snapshot.
    writeTree(themes / "Red", {{"description.xml", kDescription}, {"notes.txt", "the author's own"}});
    const test::Tree before = test::treeOf(themes);
    w.fake.answers.push_back(true);  // yes, replace it
    auto* dialog = makeUnpackWindow(*w.window, w.package("Red.mtz"));
    std::atomic<bool> held{false};
    dialog->pipeline = [&held](const Text& package, AppState& state, const UnpackContext& context) {
      // A copy of the window's callbacks in which only progress is wrapped. The question, the
      // status and the stop request still reach the window unchanged.
      UnpackContext slow = context;
      slow.progress = [&](std::uint64_t done, std::uint64_t total) {
        // Passed on before holding, so the window gets its count while the worker is parked.
        context.progress(done, total);
        // The package has three files, so after the first there are still entries ahead at which
        // the real pipeline can notice the request.
        if (done == 1 && !held) holdUntilStopAsked(context.cancelRequested, held);  // one entry out
      };
      return unpackPackageResult(package, state, slow);
    };
    // Taken before askToStop, because the WindowGoing case deletes the dialog there and the plain
    // pointer is of no use afterwards.
    QPointer<QDialog> watched = dialog;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 5000));
    askToStop(dialog, control<QPushButton>(dialog, "按钮取消"), by);
    expectStopped(watched, by);
    EXPECT_EQ(test::treeOf(themes), before) << "the earlier project whole, no staging folder beside it";
    EXPECT_TRUE(w.state.projectFolder.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(PackWindow, CancelledAsThePackageIsWrittenTheEarlierPackageStaysAndNothingIsLeft) {
  for (StopBy by : kStops) {
    SCOPED_TRACE(static_cast<int>(by));
    Window w;
    const std::filesystem::path project = w.programDir.path() / "themes/Red";
    test::Tree files{{"description.xml", kDescription}, {"com.android.contacts/theme_values.xml", "<MIUI_Theme_Values/>"}};
    // Forty files of 2000 bytes each keep the writer busy over many entries after the hold. The
    // fill letter runs from a to z and starts again: w0 and w26 both hold the letter a.
    for (int i = 0; i < 40; ++i) files["wallpaper/w" + std::to_string(i) + ".jpg"] = std::string(2000, char('a' + i % 26));
    writeTree(project, files);
    w.state.projectFolder = project.string();
    w.state.projectName = "Red";
    // The target folder is separate from the project and holds nothing but the earlier package, so
    // a leftover work folder or part file shows up as a difference between the trees.
    const std::filesystem::path out = w.downloads.path() / "out";
    // Not a ZIP at all; it only has to come back byte for byte.
    writeBytes(out / "Red.mtz", "the package from yesterday");
    const test::Tree outBefore = test::treeOf(out), projectBefore = test::treeOf(project);

    auto* dialog = makePackWindow(*w.window, (out / "Red.mtz").string());
    std::atomic<bool> held{false};
    // Held where the work folder is built and the package is about to be
    // written: only the writer's own checks can stop it now.
    dialog->pipeline = [&held](const Text& package, const AppState& state, const PackContext& context) {
      PackContext slow = context;
      // The status is the hook here: once this text has been passed on, the worker is held inside
      // the setStatus call, and the writing that follows finds the stop already requested.
      slow.setStatus = [&](const Text& status) {
        context.setStatus(status);
        if (status == "压缩主题包"_text) holdUntilStopAsked(context.cancelRequested, held);
      };
      return packProjectExplained(package, state, slow);
    };
    QPointer<QDialog> watched = dialog;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 5000));
    askToStop(dialog, control<QPushButton>(dialog, "按钮取消"), by);
    expectStopped(watched, by);
    EXPECT_TRUE(test::treeOf(out) == outBefore) << "the earlier package whole, no work folder or part file beside it";
    EXPECT_EQ(test::treeOf(project), projectBefore);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(PipelineThread, ProgressReachesTheGuiThreadAsItsLatestValueAndFinishedComesLast) {
  QObject receiver;
  PipelineThread thread(receiver);
  std::atomic<int> posts{0};
  int shown = 0, deliveries = 0;
  // offTheGuiThread starts true and turns false as soon as one delivery runs on another thread, so
  // true at the end means they ran on the GUI thread. These plain variables are touched by the
  // callbacks and the test body, not by the worker.
  bool offTheGuiThread = true, finishedAfterTheLast = false, finished = false;
  const std::thread::id gui = std::this_thread::get_id();
  thread.start(
      [&] {
        for (int done = 1; done <= 20000; ++done) {
          // done is captured by value because the call runs later, when the loop has moved on. A
          // newer post takes the place of one still waiting.
          thread.postLatest([&, done] {
            offTheGuiThread = offTheGuiThread && std::this_thread::get_id() == gui;
            shown = done;
            ++deliveries;
          });
          ++posts;
        }
      },
      [&] {
        // Collapsing may drop values in between but not the last one: 20000 has to be shown before
        // this callback runs.
        finishedAfterTheLast = shown == 20000;
        finished = true;
      });
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 5000));
  EXPECT_TRUE(finishedAfterTheLast);
  EXPECT_TRUE(offTheGuiThread);
  EXPECT_GE(deliveries, 1);
  // At least one and fewer than 20000 deliveries: if each post were delivered separately, the two
  // counts would be equal.
  EXPECT_LT(deliveries, posts.load()) << "a backlog collapses to its latest value";
  EXPECT_FALSE(thread.running());
}

TEST(PipelineThread, AWorkerWaitingForTheGuiThreadGetsItsFallbackWhenTheWindowGoes) {
  // Both are on the heap so that the test can choose the order of destruction: the thread goes
  // first, while its receiver still exists.
  auto receiver = std::make_unique<QObject>();
  auto thread = std::make_unique<PipelineThread>(*receiver);
  PipelineThread* worker = thread.get();  // the worker never reads the owning pointer itself
  std::atomic<bool> asked{false};
  bool ranOnGui = false, finished = false;
  // -1 means that no answer came back, 0 that the worker got the fallback false, and 1 that the
  // call ran on the GUI thread.
  std::atomic<int> answer{-1};
  thread->start(
      [&] {
        asked = true;
        answer = worker->onGuiThread<bool>([&] { return ranOnGui = true; }, false) ? 1 : 0;
      },
      [&] { finished = true; });
  while (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker now waits for the event loop
  // Destroying the thread must release the waiting worker and let it finish, so that the answer is
  // settled by the time it is read below.
  thread.reset();  // never ran the loop: must neither hang nor run the call
  // Gives a call still left in the queue the chance to run while the receiver is alive; ranOnGui
  // and finished must stay false even then.
  QCoreApplication::processEvents();
  receiver.reset();
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(ranOnGui);
  EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace quillora
