#pragma once
// The main window: its frame, menus and status bar, the regions that hold the
// pages, and the table that binds every event of the program to the operation
// that handles it (command_table_commands.cpp). The operations live with their
// subsystems and take the page they work on and the window's services; only
// what spans pages takes this window.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <vector>

#include "project/app_state.h"
#include "project/paths.h"
#include "shell/dialogs.h"
#include "shell/window_services_qt.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;

namespace quillora {

class DescriptionPage;
class PicturePage;
class PreviewGroup;
class StylePage;

// Starts a program with its arguments, without a shell and without waiting;
// both are the bytes the file system takes, so any name reaches its file.
using ProcessStarter = std::function<void(const FsPath& program, const std::vector<FsPath>& arguments)>;

struct MainWindowSetup {
  Text programFolder;           // where the themes folder and the tool link live
  Text extractorTarget = "/usr/bin/unzip";
  Text editorPath = "/usr/bin/xdg-open";
  Dialogs dialogs;               // each empty callback: Qt's own box
  ProcessStarter startProcess;  // empty: the platform's own
  // Where the window remembers itself (main_window_settings_qt.h); empty: it
  // remembers nothing, as the tests' windows do unless they give a scratch file.
  QString settingsFile;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(AppState& state, MainWindowSetup setup);

  AppState& state;
  Dialogs dialogs;  // every callback is set
  Text programFolder;
  // What the pages' operations ask of the window; set up with the status bar.
  WindowServices services;
  ProcessStarter startProcess;
  QString settingsFile;
  // Read from the settings file at start, kept up to date while the window runs.
  std::vector<Text> recentProjects;
  std::vector<int> rememberedColumnWidths;  // applied once the style page is built
  bool startsMaximised = true;

  // Menus
  QAction* 菜单打开 = nullptr;
  QAction* 菜单解包 = nullptr;
  QAction* 菜单封包 = nullptr;
  QAction* 菜单退出 = nullptr;
  QAction* 菜单宽480高800 = nullptr;
  QAction* 菜单宽480高854 = nullptr;
  QAction* 菜单宽540高960 = nullptr;
  QAction* 菜单适应窗口 = nullptr;  // checkable, off at start
  QAction* 菜单关于 = nullptr;
  QMenu* 菜单最近的工程 = nullptr;  // the last projects opened, newest first
  // The edit menu: undo and redo of the entry list, saving the page shown.
  QAction* 菜单撤销 = nullptr;
  QAction* 菜单重做 = nullptr;
  QAction* 菜单保存 = nullptr;

  // The preview group, and the edit group with its two pages; each of the
  // three builds its own form and owns its controls. The first window shows
  // none of them: the groups are built when first asked for, the style page
  // too, and the program asks once its first frame is on the screen.
  PreviewGroup* 分组框预览();
  QGroupBox* 分组框编辑();
  QTabWidget* 选择夹1();
  DescriptionPage* 页基本信息();
  StylePage* 页样式编辑();
  PicturePage* 页图片();  // the component's pictures, beside the style page
  bool pageGroupsBuilt() const { return groupsBuilt_; }
  // Holds the preview (left) and the edit group; the user may narrow the
  // preview or drag it shut.
  QSplitter* 分隔条预览编辑();
  // The preview's width as the user dragged it; -1 while it follows the
  // preview size (it does again once a size is chosen).
  int previewPaneWidth = -1;
  StylePage* builtStylePage() const { return stylePage_; }  // nullptr until built

  // Status bar and its two panes
  QStatusBar* 状态条1 = nullptr;
  QLabel* 状态条1窗格0 = nullptr;
  QLabel* 状态条1窗格1 = nullptr;

  // The client area below the menu bar, the status bar included.
  int clientWidth() const;
  int clientHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildMenus();
  void buildStatusBar();
  void wireCommands();
  MainWindow& withPageGroups();
  void buildPageGroups();
  void wirePageGroups();
  void wirePicturePage();
  void wireStylePage();
  StylePage* buildStylePage();
  bool groupsBuilt_ = false;
  PreviewGroup* previewGroup_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QGroupBox* editGroup_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  DescriptionPage* descriptionPage_ = nullptr;
  StylePage* stylePage_ = nullptr;
  PicturePage* picturePage_ = nullptr;
  QWidget* stylePlaceholder_ = nullptr;
  bool restoredOnce_ = false;
};

// The double-click actions of the two path labels.
void openInEditor(MainWindow& window, const FsPath& file);
void openDescriptionInEditor(MainWindow& window);
void openStyleFileInEditor(MainWindow& window);
void showAbout(MainWindow& window);
// The caption: the program, the open project, and a star while edits are unsaved.
void showWindowCaption(MainWindow& window);
// Ctrl+S: saves the page that is shown.
void saveShownPage(MainWindow& window);
// Ctrl+F: the style page comes to the front with its search box focused.
void focusEntrySearch(MainWindow& window);

}  // namespace quillora
