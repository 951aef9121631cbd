#include "app/main_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QResizeEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include "app/dialogs_qt.h"
#include "app/opened_file_pane.h"
#include "app/qt_text_qt.h"
#include "app/startup.h"
#include "app/version.h"
#include "app/widgets_qt.h"
#include "app/window_layout_commands.h"
#include "package/pack_window.h"
#include "package/package_commands.h"
#include "package/package_window_frame_qt.h"
#include "package/unpack_window.h"
#include "preview/picture_surface_pane.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "project/open_project_commands.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "styles/entry_editing_commands.h"
#include "styles/entry_list_qt.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"

namespace quillora {

namespace {

// Fills whatever the setup left empty with Qt's own boxes, so every callback
// can be called without a check.
void completeDialogs(Dialogs& dialogs, QWidget* parent) {
  const Dialogs qt = makeQtDialogs(parent);
  if (!dialogs.warning) dialogs.warning = qt.warning;
  if (!dialogs.information) dialogs.information = qt.information;
  if (!dialogs.error) dialogs.error = qt.error;
  if (!dialogs.question) dialogs.question = qt.question;
  if (!dialogs.openFile) dialogs.openFile = qt.openFile;
  if (!dialogs.saveFile) dialogs.saveFile = qt.saveFile;
}

Text programCaption() { return Text("Quillora V") + kProgramVersion; }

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
  completeDialogs(dialogs, this);
  if (!startProcess) startProcess = startDetached;

  setWindowTitle(toQString(programCaption()));
  setGeometry(50, 50, 1024, 730);
  setWindowState(Qt::WindowMaximized);
  setCentralWidget(new QWidget(this));
  centralWidget()->setObjectName(QStringLiteral("客户区"));

  buildMenus();
  分组框预览 = placed(new PreviewGroup(centralWidget()), "分组框预览", 8, 8, 432, 240);
  分组框预览->hide();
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

void MainWindow::buildEditGroup() {
  QWidget* client = centralWidget();
  分组框编辑 = placed(new QGroupBox(QStringLiteral("编辑"), client), "分组框编辑", 472, 8, 520, 624);
  选择夹1 = placed(new QTabWidget(分组框编辑), "选择夹1", 8, 16, 488, 448);
  页基本信息 = new DescriptionPage;
  页样式编辑 = new StylePage;
  选择夹1->addTab(页基本信息, QStringLiteral("基本信息"));
  选择夹1->addTab(页样式编辑, QStringLiteral("样式编辑"));
  选择夹1->setCurrentIndex(0);
  分组框编辑->hide();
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

// The command table: every event of the program and the operation it runs.
void MainWindow::wireCommands() {
  DescriptionPage* basic = 页基本信息;
  StylePage* style = 页样式编辑;
  PreviewGroup* preview = 分组框预览;
  connect(菜单打开, &QAction::triggered, this, [this] { openCommand(*this); });
  connect(菜单解包, &QAction::triggered, this, [this] { unpackCommand(*this); });
  connect(菜单封包, &QAction::triggered, this, [this] { packCommand(*this); });
  connect(菜单退出, &QAction::triggered, this, &QWidget::close);
  connect(菜单宽480高800, &QAction::triggered, this, [this] { setPreviewSize(*this, 480, 800); });
  connect(菜单宽480高854, &QAction::triggered, this, [this] { setPreviewSize(*this, 480, 854); });
  connect(菜单宽540高960, &QAction::triggered, this, [this] { setPreviewSize(*this, 540, 960); });
  connect(菜单关于, &QAction::triggered, this, [this] { showAbout(*this); });
  connect(basic->标签基本信息, &DoubleClickLabel::doubleClicked, this, [this] { openDescriptionInEditor(*this); });
  connect(basic->按钮保存摘要, &QPushButton::clicked, this, [this] { saveDescription(*this); });
  connect(basic->按钮刷新摘要, &QPushButton::clicked, this, [this] { loadDescription(*this); });
  connect(style->组合框样式目录, qOverload<int>(&QComboBox::activated), this, [this] { loadStyleValues(*this); });
  connect(style->按钮刷新项目, &QPushButton::clicked, this, [this] { listStyleComponents(*this); });
  connect(style->按钮保存项目, &QPushButton::clicked, this, [this] { saveStyleValues(*this); });
  connect(style->标签样式文件, &DoubleClickLabel::doubleClicked, this, [this] { openStyleFileInEditor(*this); });
  connect(style->按钮刷新条目, &QPushButton::clicked, this, [this] { loadStyleValues(*this); });
  connect(style->按钮添加条目, &QPushButton::clicked, this, [this] { addStyleEntry(*this); });
  connect(style->按钮编辑条目, &QPushButton::clicked, this, [this] { editStyleEntry(*this, EditTrigger::Button); });
  connect(style->按钮删除条目, &QPushButton::clicked, this, [this] { deleteStyleEntry(*this); });
  // Anywhere in the list, below the last row too: the selected row is what counts.
  onDoubleClick(style->超级列表框样式条目->viewport(), [this] { editStyleEntry(*this, EditTrigger::DoubleClick); });
  connect(style->编辑框搜索条目, &QLineEdit::textChanged, this, [style](const QString& text) {
    setEntrySearchText(style->超级列表框样式条目, fromQString(text));
  });
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] { focusEntrySearch(*this); });
  connect(preview->动画框1, &PictureSurface::wheelSteps, this, [this](int steps) { scrollPreviewByWheel(*this, steps); });
  // User actions only: valueChanged would also report the positions that the
  // program sets.
  connect(preview->纵向滚动条1, &QScrollBar::actionTriggered, this, [this](int) { syncPreviewToScrollBar(*this); });
  connect(preview->纵向滚动条1, &QScrollBar::sliderMoved, this, [this](int) { syncPreviewToScrollBar(*this); });
  acceptFileDrops(*this);
}

void wireCommands(UnpackWindow& window) {
  guardPipelineWindow(window, [&window] { window.runUnpack(); }, window.workFinished());
  QObject::connect(window.按钮关闭, &QPushButton::clicked, &window, &QWidget::close);
}

void wireCommands(PackWindow& window) {
  guardPipelineWindow(window, [&window] { window.runPack(); }, window.workFinished());
  QObject::connect(window.按钮关闭, &QPushButton::clicked, &window, &QWidget::close);
}

void wireCommands(EntryWindow& dialog) {
  QObject::connect(dialog.按钮确定, &QPushButton::clicked, &dialog, [&dialog] { commitStyleEntry(dialog); });
  QObject::connect(dialog.按钮取消, &QPushButton::clicked, &dialog, &QDialog::reject);
}

void openInEditor(MainWindow& window, const Text& file) { window.startProcess(window.state.editorProgram, {file}); }

void openDescriptionInEditor(MainWindow& window) {
  const AppState& s = window.state;
  if (s.editorProgram.empty() || s.projectFolder.empty()) return;
  openInEditor(window, descriptionPath(s.projectFolder));
}

void openStyleFileInEditor(MainWindow& window) {
  const AppState& s = window.state;
  QComboBox* selector = window.页样式编辑->组合框样式目录;
  if (s.editorProgram.empty() || s.projectFolder.empty() || selector->currentIndex() == -1) return;
  const QByteArray listed = selector->currentData().toByteArray();
  const Text name = listed.isEmpty() ? fromQString(selector->currentText()) : fromFsName(listed.toStdString());
  openInEditor(window, styleValuesPath(s.projectFolder, name));
}

void showAbout(MainWindow& window) {
  window.dialogs.information("关于"_text,
                             programCaption() +
                             "\r\n"
                             "\r\n"
                             "作者：Quillora 项目的开发者\r\n"
                             "反馈：请到 Quillora 项目的问题跟踪器提交问题"_text);
}

}  // namespace quillora
