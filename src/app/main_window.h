#pragma once
// The main window: its form, its menus and the table that binds every event to
// the operation that handles it. The operations live with their subsystems and
// take this window; it holds no logic of its own beyond the wiring.
#include <QMainWindow>
#include <functional>
#include <vector>

#include "app/app_state.h"
#include "app/dialogs.h"
#include "project/description.h"
#include "styles/style_values.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace quillora {

class DoubleClickLabel;
class PictureSurface;

// Starts a program with its arguments, without a shell and without waiting.
using ProcessStarter = std::function<void(const Text& program, const std::vector<Text>& arguments)>;

struct MainWindowSetup {
  Text programFolder;           // where the themes folder and the tool link live
  Text extractorTarget = "/usr/bin/unzip";
  Text editorPath = "/usr/bin/xdg-open";
  Dialogs dialogs;
  ProcessStarter startProcess;  // empty: the platform's own
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(AppState& state, MainWindowSetup setup);

  AppState& state;
  Dialogs dialogs;
  Text programFolder;
  ProcessStarter startProcess;

  // What the last load read beside the fields and the rows (the parts a save
  // writes back, and whether the file was read whole); their own values are unused.
  ThemeDescription loadedDescription;
  StyleValuesDocument loadedStyleValues;

  // Menus
  QAction* 菜单打开 = nullptr;
  QAction* 菜单解包 = nullptr;
  QAction* 菜单封包 = nullptr;
  QAction* 菜单退出 = nullptr;
  QAction* 菜单宽480高800 = nullptr;
  QAction* 菜单宽480高854 = nullptr;
  QAction* 菜单宽540高960 = nullptr;
  QAction* 菜单关于 = nullptr;

  // Preview group
  QGroupBox* 分组框预览 = nullptr;
  QWidget* 画板预览区 = nullptr;
  PictureSurface* 动画框1 = nullptr;
  QScrollBar* 纵向滚动条1 = nullptr;

  // Edit group
  QGroupBox* 分组框编辑 = nullptr;
  QTabWidget* 选择夹1 = nullptr;
  QWidget* 页基本信息 = nullptr;
  QWidget* 页样式编辑 = nullptr;

  // Basic-information page
  DoubleClickLabel* 标签基本信息 = nullptr;
  QLabel* 标签1 = nullptr;
  QLineEdit* 编辑框主题名称 = nullptr;
  QLabel* 标签2 = nullptr;
  QLineEdit* 编辑框主题作者 = nullptr;
  QLabel* 标签3 = nullptr;
  QLineEdit* 编辑框主题版本 = nullptr;
  QLabel* 标签4 = nullptr;
  QLineEdit* 编辑框系统版本 = nullptr;
  QLabel* 标签6 = nullptr;
  QLineEdit* 编辑框分辨率 = nullptr;
  QPushButton* 按钮保存摘要 = nullptr;
  QPushButton* 按钮刷新摘要 = nullptr;

  // Style-editing page
  QLabel* 标签5 = nullptr;
  QComboBox* 组合框样式目录 = nullptr;  // item data (Qt::UserRole): the listed folder name
  QPushButton* 按钮刷新项目 = nullptr;
  QPushButton* 按钮保存项目 = nullptr;
  DoubleClickLabel* 标签样式文件 = nullptr;
  QPushButton* 按钮刷新条目 = nullptr;
  QPushButton* 按钮添加条目 = nullptr;
  QPushButton* 按钮编辑条目 = nullptr;
  QPushButton* 按钮删除条目 = nullptr;
  QTableWidget* 超级列表框样式条目 = nullptr;

  // Status bar and its two panes
  QStatusBar* 状态条1 = nullptr;
  QLabel* 状态条1窗格0 = nullptr;
  QLabel* 状态条1窗格1 = nullptr;

  // The client area below the menu bar, the status bar included.
  int clientWidth() const;
  int clientHeight() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildMenus();
  void buildPreviewGroup();
  void buildEditGroup();
  void buildBasicPage();
  void buildStylePage();
  void buildStatusBar();
  void wireCommands();
};

// The double-click actions of the two path labels.
void openInEditor(MainWindow& window, const Text& file);
void openDescriptionInEditor(MainWindow& window);
void openStyleFileInEditor(MainWindow& window);
void showAbout(MainWindow& window);

}  // namespace quillora
