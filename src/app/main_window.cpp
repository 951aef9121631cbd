#include "app/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>

#include "app/dialogs_qt.h"
#include "app/opened_file_pane.h"
#include "app/qt_text_qt.h"
#include "app/startup.h"
#include "app/widgets_qt.h"
#include "app/window_layout_pane.h"
#include "package/package_commands_pane.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "project/open_project_pane.h"
#include "project/description_pane.h"
#include "project/encoding.h"
#include "project/paths.h"
#include "styles/entry_editing_pane.h"
#include "styles/entry_list_pane.h"
#include "styles/style_values_pane.h"

namespace quillora {

namespace {

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  return placed(new QLabel(QString::fromUtf8(text), parent), name, x, y, w, h);
}

QPushButton* button(QWidget* parent, const char* name, const char* text, int x, int y) {
  return placed(new QPushButton(QString::fromUtf8(text), parent), name, x, y, 64, 24);
}

QLineEdit* editBox(QWidget* parent, const char* name, int x, int y, int limit, bool digitsOnly) {
  QLineEdit* edit = placed(new QLineEdit(parent), name, x, y, 192, 20);
  limitTyping(edit, limit, digitsOnly);
  return edit;
}

void startDetached(const Text& program, const std::vector<Text>& arguments) {
  QStringList list;
  for (const Text& argument : arguments) list << toQString(argument);
  QProcess::startDetached(toQString(program), list);
}

}  // namespace

MainWindow::MainWindow(AppState& appState, MainWindowSetup setup)
    : state(appState),
      dialogs(std::move(setup.dialogs)),
      programFolder(std::move(setup.programFolder)),
      startProcess(std::move(setup.startProcess)) {
  if (!dialogs.warning) dialogs = makeQtDialogs(this);
  if (!startProcess) startProcess = startDetached;

  setWindowTitle(QStringLiteral("Quillora V0.2.1"));
  setGeometry(50, 50, 1024, 730);
  setWindowState(Qt::WindowMaximized);
  setCentralWidget(new QWidget(this));
  centralWidget()->setObjectName(QStringLiteral("客户区"));

  buildMenus();
  buildPreviewGroup();
  buildEditGroup();
  buildStatusBar();
  wireCommands();

  // The created event: every control exists, the window is not shown yet.
  runStartupSteps(state, programFolder, setup.extractorTarget, setup.editorPath);
}

int MainWindow::clientWidth() const { return centralWidget()->width(); }

int MainWindow::clientHeight() const {
  return centralWidget()->height() + (状态条1->isVisible() ? 状态条1->height() : 0);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layoutMainWindow(*this);
}

void MainWindow::buildMenus() {
  auto item = [this](QMenu* menu, const char* text) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(text));
    return action;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
  菜单打开 = item(file, "打开(&O)");
  file->addSeparator();
  菜单解包 = item(file, "解包(&U)");
  菜单封包 = item(file, "封包(&P)");
  file->addSeparator();
  菜单退出 = item(file, "退出(&X)");
  QMenu* view = menuBar()->addMenu(QStringLiteral("查看(&V)"));
  QMenu* preview = view->addMenu(QStringLiteral("预览区(&V)"));
  菜单宽480高800 = item(preview, "宽480高800(&8)");
  菜单宽480高854 = item(preview, "宽480高854(&4)");
  菜单宽540高960 = item(preview, "宽540高960(&5)");
  QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  菜单关于 = item(help, "关于(&A)");
}

void MainWindow::buildPreviewGroup() {
  QWidget* client = centralWidget();
  分组框预览 = placed(new QGroupBox(QStringLiteral("预览"), client), "分组框预览", 8, 8, 432, 240);
  画板预览区 = placed(new QWidget(分组框预览), "画板预览区", 8, 16, 392, 192);
  动画框1 = placed(new PictureSurface(画板预览区), "动画框1", 0, 0, 232, 152);
  纵向滚动条1 = placed(new QScrollBar(Qt::Vertical, 画板预览区), "纵向滚动条1", 256, 0, 18, 120);
  纵向滚动条1->setRange(0, 100);
  纵向滚动条1->setValue(0);
  纵向滚动条1->setSingleStep(1);
  纵向滚动条1->setPageStep(10);
  纵向滚动条1->setTracking(true);
  分组框预览->hide();
}

void MainWindow::buildEditGroup() {
  QWidget* client = centralWidget();
  分组框编辑 = placed(new QGroupBox(QStringLiteral("编辑"), client), "分组框编辑", 472, 8, 520, 624);
  选择夹1 = placed(new QTabWidget(分组框编辑), "选择夹1", 8, 16, 488, 448);
  页基本信息 = new QWidget;
  页基本信息->setObjectName(QStringLiteral("页基本信息"));
  页样式编辑 = new QWidget;
  页样式编辑->setObjectName(QStringLiteral("页样式编辑"));
  选择夹1->addTab(页基本信息, QStringLiteral("基本信息"));
  选择夹1->addTab(页样式编辑, QStringLiteral("样式编辑"));
  选择夹1->setCurrentIndex(0);
  buildBasicPage();
  buildStylePage();
  分组框编辑->hide();
}

void MainWindow::buildBasicPage() {
  QWidget* page = 页基本信息;
  标签基本信息 = placed(new DoubleClickLabel(page), "标签基本信息", 16, 30, 432, 16);
  标签1 = label(page, "标签1", "主题名称：", 16, 58, 64, 16);
  编辑框主题名称 = editBox(page, "编辑框主题名称", 80, 56, 50, false);
  标签2 = label(page, "标签2", "主题作者：", 16, 90, 64, 16);
  编辑框主题作者 = editBox(page, "编辑框主题作者", 80, 88, 50, false);
  标签3 = label(page, "标签3", "主题版本：", 16, 122, 64, 16);
  编辑框主题版本 = editBox(page, "编辑框主题版本", 80, 120, 50, false);
  标签4 = label(page, "标签4", "系统版本：", 16, 154, 64, 16);
  编辑框系统版本 = editBox(page, "编辑框系统版本", 80, 152, 1, true);
  标签6 = label(page, "标签6", "分 辨 率：", 16, 186, 64, 16);
  编辑框分辨率 = editBox(page, "编辑框分辨率", 80, 184, 100, true);
  按钮保存摘要 = button(page, "按钮保存摘要", "保存", 80, 216);
  按钮刷新摘要 = button(page, "按钮刷新摘要", "刷新", 160, 216);
}

void MainWindow::buildStylePage() {
  QWidget* page = 页样式编辑;
  标签5 = label(page, "标签5", "选择项目：", 16, 32, 64, 16);
  组合框样式目录 = placed(new QComboBox(page), "组合框样式目录", 80, 30, 224, 20);
  组合框样式目录->setEditable(false);
  组合框样式目录->setInsertPolicy(QComboBox::InsertAtBottom);
  按钮刷新项目 = button(page, "按钮刷新项目", "刷新项目", 311, 27);
  按钮保存项目 = button(page, "按钮保存项目", "保存项目", 384, 27);
  标签样式文件 = placed(new DoubleClickLabel(page), "标签样式文件", 16, 56, 432, 16);
  按钮刷新条目 = button(page, "按钮刷新条目", "刷新条目", 16, 80);
  按钮添加条目 = button(page, "按钮添加条目", "添加条目", 88, 80);
  按钮编辑条目 = button(page, "按钮编辑条目", "编辑条目", 160, 80);
  按钮删除条目 = button(page, "按钮删除条目", "删除条目", 232, 80);
  超级列表框样式条目 = placed(new QTableWidget(page), "超级列表框样式条目", 16, 112, 432, 232);
  setupEntryList(超级列表框样式条目);
}

void MainWindow::buildStatusBar() {
  状态条1 = new QStatusBar(this);
  状态条1->setObjectName(QStringLiteral("状态条1"));
  状态条1->setFixedHeight(20);
  状态条1->setSizeGripEnabled(false);
  状态条1窗格0 = new QLabel(状态条1);
  状态条1窗格0->setObjectName(QStringLiteral("状态条1窗格0"));
  状态条1窗格0->setFixedWidth(180);
  状态条1窗格1 = new QLabel(状态条1);
  状态条1窗格1->setObjectName(QStringLiteral("状态条1窗格1"));
  状态条1->addWidget(状态条1窗格0);
  状态条1->addWidget(状态条1窗格1, 1);
  setStatusBar(状态条1);
}

void MainWindow::wireCommands() {
  connect(菜单打开, &QAction::triggered, this, [this] { openCommand(*this); });
  connect(菜单退出, &QAction::triggered, this, &QWidget::close);
  connect(菜单宽480高800, &QAction::triggered, this, [this] { setPreviewSize(*this, 480, 800); });
  connect(菜单宽480高854, &QAction::triggered, this, [this] { setPreviewSize(*this, 480, 854); });
  connect(菜单宽540高960, &QAction::triggered, this, [this] { setPreviewSize(*this, 540, 960); });
  connect(菜单关于, &QAction::triggered, this, [this] { showAbout(*this); });
  connect(标签基本信息, &DoubleClickLabel::doubleClicked, this, [this] { openDescriptionInEditor(*this); });
  connect(标签样式文件, &DoubleClickLabel::doubleClicked, this, [this] { openStyleFileInEditor(*this); });
  connect(按钮保存摘要, &QPushButton::clicked, this, [this] { saveDescription(*this); });
  connect(按钮刷新摘要, &QPushButton::clicked, this, [this] { loadDescription(*this); });
  connect(菜单解包, &QAction::triggered, this, [this] { unpackCommand(*this); });
  connect(菜单封包, &QAction::triggered, this, [this] { packCommand(*this); });
  connect(组合框样式目录, qOverload<int>(&QComboBox::activated), this, [this] { loadStyleValues(*this); });
  connect(按钮刷新项目, &QPushButton::clicked, this, [this] { listStyleComponents(*this); });
  connect(按钮保存项目, &QPushButton::clicked, this, [this] { saveStyleValues(*this); });
  connect(按钮刷新条目, &QPushButton::clicked, this, [this] { loadStyleValues(*this); });
  connect(按钮添加条目, &QPushButton::clicked, this, [this] { addStyleEntry(*this); });
  connect(按钮编辑条目, &QPushButton::clicked, this, [this] { editStyleEntry(*this, EditTrigger::Button); });
  connect(按钮删除条目, &QPushButton::clicked, this, [this] { deleteStyleEntry(*this); });
  // Anywhere in the list, below the last row too: the selected row is what counts.
  onDoubleClick(超级列表框样式条目->viewport(), [this] { editStyleEntry(*this, EditTrigger::DoubleClick); });
  connectPreviewPane(*this);
  acceptFileDrops(*this);
}

void openInEditor(MainWindow& window, const Text& file) { window.startProcess(window.state.editorProgram, {file}); }

void openDescriptionInEditor(MainWindow& window) {
  const AppState& s = window.state;
  if (s.editorProgram.empty() || s.projectFolder.empty()) return;
  openInEditor(window, s.projectFolder + "/description.xml");
}

void openStyleFileInEditor(MainWindow& window) {
  const AppState& s = window.state;
  QComboBox* selector = window.组合框样式目录;
  if (s.editorProgram.empty() || s.projectFolder.empty() || selector->currentIndex() == -1) return;
  const QByteArray listed = selector->currentData().toByteArray();
  const Text name = listed.isEmpty() ? fromQString(selector->currentText()) : fromFsName(listed.toStdString());
  openInEditor(window, s.projectFolder + "/" + name + "/theme_values.xml");
}

void showAbout(MainWindow& window) {
  window.dialogs.information("关于"_text,
                             "Quillora V0.2.1\r\n"
                             "\r\n"
                             "作者：Quillora 项目的开发者\r\n"
                             "反馈：请到 Quillora 项目的问题跟踪器提交问题"_text);
}

}  // namespace quillora
