#pragma once
// What the window remembers of itself from one run to the next, in a settings
// file of the user's configuration folder: its placement, the split between
// preview and editor, the entry list's column widths, the preview size and
// 适应窗口, and the projects opened last. Nothing about a project is kept
// there. A settings file that cannot be read, or is damaged, counts as none.
#include <QString>

#include "project/text.h"

namespace quillora {

class MainWindow;

// The program's own file, in the user's configuration folder.
QString defaultSettingsFile();

// Applies what the file holds; true when the window was last maximised (or
// nothing says otherwise).
bool restoreWindowSettings(MainWindow& window);
void saveWindowSettings(const MainWindow& window);
// Called whenever a project has been opened.
void rememberRecentProject(MainWindow& window);
// Refills the 最近的工程 menu; projects whose folder is gone are shown disabled.
void fillRecentProjectsMenu(MainWindow& window);

}  // namespace quillora
