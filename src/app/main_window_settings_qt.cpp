/*
 * Moves the window's own state between MainWindow and an INI file. Restoring runs in the
 * constructor, before the pages exist, so values meant for them are parked in the window's members
 * and the menu until the pages are built. Saving reads the same places back when the window
 * closes, while the recent projects are also written as soon as a project opens. An empty
 * settingsFile turns reading and writing off, but the recent list still works in memory.
 */
#include "app/main_window_settings_qt.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableView>
#include <algorithm>

#include "app/main_window.h"
#include "app/open_project_commands.h"
#include "app/recent_projects.h"
#include "app/window_layout_commands.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "shell/qt_text_qt.h"
#include "styles/entry_columns_qt.h"
#include "styles/style_page.h"

namespace quillora {
namespace {

// Stored sizes are accepted just as the pairs the menu offers; 540 by 800 is refused although both
// numbers occur there.
bool isOfferedPreviewSize(int width, int height) {
  return (width == 480 && (height == 800 || height == 854)) || (width == 540 && height == 960);
}

QStringList recentAsStrings(const std::vector<Text>& recent) {
  QStringList list;
  for (const Text& folder : recent) list << toQString(folder);
  return list;
}

}  // namespace

// The QSettings object is temporary and serves to work out the platform's path; no value is
// written through it.
QString defaultSettingsFile() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("quillora"), QStringLiteral("quillora"))
      .fileName();
}

// Needs the menus to be built. The early returns leave the window's defaults untouched and answer
// true, so a first run starts maximised.
bool restoreWindowSettings(MainWindow& window) {
  if (window.settingsFile.isEmpty()) return true;
  const QSettings settings(window.settingsFile, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return true;  // as if there were none
  const QByteArray geometry = settings.value(QStringLiteral("window/geometry")).toByteArray();
  if (!geometry.isEmpty()) window.restoreGeometry(geometry);  // refuses what it cannot read
  // A missing or unreadable number becomes 0, which is not an offered size, so the preview size
  // already in the state stays.
  const int width = settings.value(QStringLiteral("preview/width")).toInt();
  const int height = settings.value(QStringLiteral("preview/height")).toInt();
  if (isOfferedPreviewSize(width, height)) {
    window.state.previewWidth = width;
    window.state.previewHeight = height;
    showPreviewSizeChecked(window);
  }
  {
    // The preview takes it up once it is built.
    const QSignalBlocker quiet(window.菜单适应窗口);
    window.菜单适应窗口->setChecked(settings.value(QStringLiteral("preview/fit"), false).toBool());
  }
  // -1 means the width follows the preview size. Clamping turns a stored -50 into -1 and caps
  // absurdly large values.
  window.previewPaneWidth = std::clamp(settings.value(QStringLiteral("window/previewPaneWidth"), -1).toInt(), -1, 100000);
  window.rememberedColumnWidths.clear();
  for (const QVariant& width : settings.value(QStringLiteral("entries/columnWidths")).toList())
    window.rememberedColumnWidths.push_back(std::clamp(width.toInt(), 0, 4000));
  std::vector<Text> recent;
  const QStringList listed = settings.value(QStringLiteral("recent/projects")).toStringList();
  // Fed in from oldest to newest, because the list is kept newest first. A saved A, B, C is added
  // as C, B, A, so A ends up in front again, and the entries pass through the same rules as newly
  // opened projects.
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) recent = withRecentProject(recent, fromQString(*it));
  window.recentProjects = recent;
  return settings.value(QStringLiteral("window/maximised"), true).toBool();
}

void saveWindowSettings(const MainWindow& window) {
  if (window.settingsFile.isEmpty()) return;
  // Written to a temporary file and renamed over the old one; a folder that
  // refuses it leaves the settings as they were.
  QSettings settings(window.settingsFile, QSettings::IniFormat);
  settings.setValue(QStringLiteral("window/geometry"), window.saveGeometry());
  settings.setValue(QStringLiteral("window/maximised"), window.isMaximized());
  settings.setValue(QStringLiteral("window/previewPaneWidth"), window.previewPaneWidth);
  settings.setValue(QStringLiteral("preview/width"), window.state.previewWidth);
  settings.setValue(QStringLiteral("preview/height"), window.state.previewHeight);
  settings.setValue(QStringLiteral("preview/fit"), window.菜单适应窗口->isChecked());
  // If the style page was not built in this run, the widths read at startup are written back;
  // otherwise a run that did not need the page would lose them.
  const std::vector<int> widths = window.builtStylePage()
                                      ? window.builtStylePage()->userColumnWidths()
                                      : window.rememberedColumnWidths;
  QVariantList columns;
  for (int width : widths) columns << width;
  settings.setValue(QStringLiteral("entries/columnWidths"), columns);
  settings.setValue(QStringLiteral("recent/projects"), recentAsStrings(window.recentProjects));
  settings.sync();
}

void rememberRecentProject(MainWindow& window) {
  // The list in memory is updated even without a settings file. With one, this single key is
  // written at once, so the list does not depend on the window being closed normally.
  if (window.state.projectFolder.empty()) return;
  window.recentProjects = withRecentProject(window.recentProjects, window.state.projectFolder);
  if (window.settingsFile.isEmpty()) return;
  QSettings settings(window.settingsFile, QSettings::IniFormat);
  settings.setValue(QStringLiteral("recent/projects"), recentAsStrings(window.recentProjects));
  settings.sync();
}

void fillRecentProjectsMenu(MainWindow& window) {
  QMenu* menu = window.菜单最近的工程;
  // Clearing deletes the actions the menu owns, along with their connections, so refilling does
  // not pile up entries.
  menu->clear();
  menu->setToolTipsVisible(true);
  int number = 0;
  for (const Text& folder : window.recentProjects) {
    const QString path = toQString(folder);
    QString shown = QFontMetrics(menu->font()).elidedText(path, Qt::ElideMiddle, 480);
    // A single ampersand would be taken as a shortcut marker. Doubling it after the shortening
    // keeps a pair from being cut apart: R&D becomes R&&D and is displayed as R&D.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(++number).arg(shown));
    item->setToolTip(path);
    item->setEnabled(isFolder(toFsPath(folder)));  // gone since: shown, not offered
    // The folder is captured by value because opening the project replaces recentProjects, the
    // list this loop refers to.
    QObject::connect(item, &QAction::triggered, &window,
                     [&window, folder] { openProject(window, joinPath(folder, "description.xml")); });
  }
  // The disabled entry keeps an empty list from opening as a blank menu.
  if (number == 0) menu->addAction(QStringLiteral("（无）"))->setEnabled(false);
}

}  // namespace quillora
