#include "app/application_qt.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/application_style_qt.h"
#include "app/font_preload_qt.h"
#include "app/main_window.h"
#include "app/main_window_settings_qt.h"
#include "app/opened_file_pane.h"
#include "app/run_command.h"
#include "app/startup.h"
#include "project/encoding.h"
#include "project/paths.h"
#include "shell/widgets_qt.h"

namespace quillora {

// Qt's own texts (the file dialog's columns and buttons) and its dates speak
// Chinese like the rest of the program, whatever the user's locale.
bool installQtTranslation(QCoreApplication& application) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  bool loaded = false;
  for (const char* catalogue : {"qt", "qtbase"}) {
    auto* texts = new QTranslator(&application);
    if (texts->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      application.installTranslator(texts);
      loaded = true;
    } else {
      delete texts;
    }
  }
  return loaded;
}

namespace {

QtMessageHandler toolkitMessages = nullptr;
bool displayUnreachable = false;

// A display that is named but cannot be reached ends the toolkit with an abort
// and a hint to reinstall; the program says what is wrong in its own line.
void connectingMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("could not connect to display"))) displayUnreachable = true;
  if (!displayUnreachable) {
    if (toolkitMessages) toolkitMessages(type, context, message);
    else std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
    return;
  }
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", textToUtf8(noDisplayMessage("quillora")).c_str());
    std::_Exit(1);
  }
}

}  // namespace

std::unique_ptr<MainWindow> showProgramWindow(AppState& state, const Text& programFolder) {
  MainWindowSetup setup;
  setup.programFolder = programFolder;
  setup.settingsFile = defaultSettingsFile();
  auto window = std::make_unique<MainWindow>(state, std::move(setup));
  MainWindow* shown = window.get();
  // The style page is hidden until a project opens: built once the first frame
  // is on the screen, unless something asks for it sooner.
  afterFirstPaint(shown, [shown] { shown->页样式编辑(); });
  if (shown->startsMaximised) window->showMaximized();
  else window->show();
  // Maximising is the window manager's job; where none runs, the window would
  // stay at its restored placement, so it takes the screen's work area itself.
  QTimer::singleShot(500, shown, [shown] {
    const QRect available = shown->screen()->availableGeometry();
    if (shown->isMaximized() && shown->frameGeometry().size() != available.size()) shown->setGeometry(available);
  });
  return window;
}

int startApplication(int argc, char** argv, const Text& openedPath) {
  const Text programFolder = currentProgramFolder();
  if (::chdir(toFsPath(programFolder).c_str()) != 0) {
    // Paths are absolute everywhere; the working folder is only a courtesy.
  }
  // Dates in Qt's file dialog follow the time locale, its words the translation.
  if (qEnvironmentVariableIsEmpty("LC_ALL")) qputenv("LC_TIME", "zh_CN.UTF-8");
  FontPreload fonts;  // while the toolkit connects to the display
  AppState state;
  toolkitMessages = qInstallMessageHandler(connectingMessages);
  QApplication application(argc, argv);
  qInstallMessageHandler(toolkitMessages);
  fonts.wait();
  QApplication::setStyle(makeApplicationStyle());
  installQtTranslation(application);
  auto window = showProgramWindow(state, programDataFolder(programFolder));
  MainWindow* shown = window.get();
  if (!openedPath.empty()) QTimer::singleShot(0, shown, [shown, openedPath] { openPathInWindow(*shown, openedPath); });
  return application.exec();
}

}  // namespace quillora
