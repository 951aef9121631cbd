/*
 * Builds the main window in two stages and carries out the commands that span its pages. The
 * constructor makes the menus and status bar, fills the services through which page operations
 * call back, runs the startup steps and applies the remembered settings. The preview, tabs and
 * pages come later, when an accessor first asks for them, and the style page later still, taking
 * over from an empty tab. Accessors are therefore not plain getters: calling one can create
 * widgets, so code that must not do so asks pageGroupsBuilt() or builtStylePage() first.
 */
#include "app/main_window.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "app/main_window_settings_qt.h"
#include "app/start_detached.h"
#include "app/startup.h"
#include "app/unsaved_edits_commands.h"
#include "app/version.h"
#include "app/window_layout_commands.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_page.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "shell/dialogs_qt.h"
#include "shell/path_label_qt.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/style_page.h"

namespace quillora {

namespace {

// Fills whatever the setup left empty with Qt's own boxes, so every callback
// can be called without a check.
void completeDialogs(Dialogs& dialogs, QWidget* parent) {
  // Callbacks are filled one by one, so a setup may replace just the question box, say, and keep
  // Qt's boxes for the rest.
  const Dialogs qt = makeQtDialogs(parent);
  if (!dialogs.warning) dialogs.warning = qt.warning;
  if (!dialogs.information) dialogs.information = qt.information;
  if (!dialogs.error) dialogs.error = qt.error;
  if (!dialogs.question) dialogs.question = qt.question;
  if (!dialogs.askSave) dialogs.askSave = qt.askSave;
  if (!dialogs.openFile) dialogs.openFile = qt.openFile;
  if (!dialogs.saveFile) dialogs.saveFile = qt.saveFile;
  if (!dialogs.pickColour) dialogs.pickColour = qt.pickColour;
}

Text programCaption() { return Text("Quillora V") + kProgramVersion; }

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// services is built from state, dialogs and programFolder, so it has to stay declared after those
// three.
MainWindow::MainWindow(AppState& appState, MainWindowSetup setup)
    : state(appState),
      dialogs(std::move(setup.dialogs)),
      programFolder(std::move(setup.programFolder)),
      services{state, dialogs, programFolder},
      startProcess(std::move(setup.startProcess)),
      settingsFile(std::move(setup.settingsFile)) {
  completeDialogs(dialogs, this);
  if (!startProcess) startProcess = startDetached;
  services.showCaption = [this] { showWindowCaption(*this); };
  services.hasUnsavedEdits = [this](EditedPages pages) { return quillora::hasUnsavedEdits(*this, pages); };
  services.settleUnsavedEdits = [this](const Text& caption, EditedPages pages) {
    return quillora::settleUnsavedEdits(*this, caption, pages);
  };
  // Both page callbacks go through 选择夹1(), so calling either one builds the page groups if they do
  // not exist yet.
  services.isPageShown = [this](const QWidget* page) { return 选择夹1()->currentWidget() == page; };
  services.showPage = [this](QWidget* page) { 选择夹1()->setCurrentWidget(page); };

  setWindowTitle(toQString(programCaption()));
  setGeometry(50, 50, 1024, 730);
  setWindowState(Qt::WindowMaximized);
  setCentralWidget(new QWidget(this));
  centralWidget()->setObjectName(QStringLiteral("客户区"));

  // The menus and status bar must exist before the settings are restored below: restoring sets the
  // check mark of 菜单适应窗口 and may update the checked preview size.
  buildMenus();
  buildStatusBar();
  wireCommands();

  // The created event: every control exists, the window is not shown yet.
  runStartupSteps(state, programFolder, setup.extractorTarget, setup.editorPath);
  showPreviewSizeChecked(*this);
  // Restoring can replace the previewed size, the geometry and the window state set above. The
  // returned flag has the last word: when it is false, the maximised state requested earlier is
  // cleared.
  startsMaximised = restoreWindowSettings(*this);
  if (!startsMaximised) setWindowState(Qt::WindowNoState);
}

int MainWindow::clientWidth() const { return centralWidget()->width(); }

// The central widget ends above the status bar, while the layout counts the bar as part of the
// client area. Its height is added back while it is visible: 650 pixels of central widget plus the
// 20-pixel bar give 670.
int MainWindow::clientHeight() const {
  return centralWidget()->height() + (状态条1->isVisible() ? 状态条1->height() : 0);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layoutMainWindow(*this);
}

// Unsaved edits are settled before anything else. If that returns false, the close is refused and
// the settings file is not touched; otherwise the placement is saved while the window still has
// it.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!settleUnsavedEdits(*this, "退出"_text, EditedPages::Both)) {
    event->ignore();
    return;
  }
  saveWindowSettings(*this);
  event->accept();
}

// The restored placement's 1024 by 730 is the outer frame, which a window
// manager draws around the inside only once the window is shown.
void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Acts on the first change to the normal state; restoredOnce_ keeps later switches between
  // maximised and normal from resizing the window again.
  if (event->type() != QEvent::WindowStateChange || restoredOnce_ || windowState() != Qt::WindowNoState) return;
  restoredOnce_ = true;
  // Only while nothing else has sized it since.
  QTimer::singleShot(0, this, [this] {
    if (size() == QSize(1024, 730)) fitOuterFrame(this, QSize(1024, 730));
  });
}

void MainWindow::buildMenus() {
  // The object name is the label itself, ampersand included, so changing a label also changes the
  // name by which findChild finds the action.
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
  菜单最近的工程 = file->addMenu(QStringLiteral("最近的工程(&R)"));
  菜单最近的工程->setObjectName(QStringLiteral("最近的工程(&R)"));
  // Refilled each time the menu is about to open, so it reflects both the current list and which
  // folders exist at that moment.
  connect(菜单最近的工程, &QMenu::aboutToShow, this, [this] { fillRecentProjectsMenu(*this); });
  file->addSeparator();
  菜单退出 = item(file, "退出(&X)");
  QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
  菜单撤销 = item(edit, "撤销(&U)");
  菜单撤销->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  菜单重做 = item(edit, "重做(&R)");
  菜单重做->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  edit->addSeparator();
  菜单保存 = item(edit, "保存(&S)");
  菜单保存->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  QMenu* view = menuBar()->addMenu(QStringLiteral("查看(&V)"));
  QMenu* preview = view->addMenu(QStringLiteral("预览区(&V)"));
  菜单宽480高800 = item(preview, "宽480高800(&8)");
  菜单宽480高854 = item(preview, "宽480高854(&4)");
  菜单宽540高960 = item(preview, "宽540高960(&5)");
  // The size shown is the one checked.
  auto* sizes = new QActionGroup(this);
  // A QActionGroup is exclusive by default, so checking one size clears the other two.
  for (QAction* size : {菜单宽480高800, 菜单宽480高854, 菜单宽540高960}) {
    size->setCheckable(true);
    sizes->addAction(size);
  }
  菜单适应窗口 = item(view, "适应窗口(&F)");
  菜单适应窗口->setCheckable(true);
  QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
  菜单关于 = item(help, "关于(&A)");
}

PreviewGroup* MainWindow::分组框预览() { return withPageGroups().previewGroup_; }
QGroupBox* MainWindow::分组框编辑() { return withPageGroups().editGroup_; }
QTabWidget* MainWindow::选择夹1() { return withPageGroups().tabs_; }
DescriptionPage* MainWindow::页基本信息() { return withPageGroups().descriptionPage_; }
PicturePage* MainWindow::页图片() { return withPageGroups().picturePage_; }

// Single entry point for the lazy build. The accessors above read their pointer after this
// returns, so outside the build itself they do not hand out null.
MainWindow& MainWindow::withPageGroups() {
  if (!groupsBuilt_) buildPageGroups();
  return *this;
}

QSplitter* MainWindow::分隔条预览编辑() { return withPageGroups().splitter_; }

// Both groups start hidden; opening a project lays them out and shows them.
// The splitter's handle is the 8 pixels between them: undragged, every group
// stands where the form puts it.
void MainWindow::buildPageGroups() {
  // Set before any widget is made, so that an accessor called during the build or the wiring does
  // not start a second build. Such a call gets whatever has been assigned so far, which is why the
  // wiring comes last.
  groupsBuilt_ = true;
  QWidget* client = centralWidget();
  splitter_ = placed(new QSplitter(Qt::Horizontal, client), "分隔条预览编辑", 8, 8, 984, 624);
  splitter_->setHandleWidth(8);
  splitter_->setChildrenCollapsible(true);
  splitter_->setOpaqueResize(true);
  auto* previewArea = new QWidget(splitter_);
  previewArea->setObjectName(QStringLiteral("预览区"));
  previewGroup_ = placed(new PreviewGroup(previewArea), "分组框预览", 0, 0, 432, 240);
  previewGroup_->hide();
  editGroup_ = placed(new QGroupBox(QStringLiteral("编辑"), splitter_), "分组框编辑", 464, 0, 520, 624);
  splitter_->addWidget(previewArea);
  splitter_->addWidget(editGroup_);
  // Index 1 is the edit group, which cannot be dragged shut; the preview at index 0 can, through
  // setChildrenCollapsible above. The index is valid once both widgets are in the splitter.
  splitter_->setCollapsible(1, false);
  splitter_->show();  // made after the window may have been shown
  tabs_ = placed(new QTabWidget(editGroup_), "选择夹1", 8, 16, 488, 448);
  descriptionPage_ = new DescriptionPage;
  // An empty widget holds the style tab's position, between the description and the pictures,
  // until buildStylePage() swaps in the real page.
  stylePlaceholder_ = new QWidget;
  tabs_->addTab(descriptionPage_, QStringLiteral("基本信息"));
  tabs_->addTab(stylePlaceholder_, QStringLiteral("样式编辑"));
  picturePage_ = new PicturePage;
  tabs_->addTab(picturePage_, QStringLiteral("图片"));
  tabs_->setCurrentIndex(0);
  tabs_->show();  // shown with its group, once the group shows
  editGroup_->hide();
  // The menu item may have been checked by the restored settings long before this group existed,
  // so its state is handed over here.
  previewGroup_->setFitting(菜单适应窗口->isChecked());
  wirePageGroups();
}

void MainWindow::buildStatusBar() {
  状态条1 = new QStatusBar(this);
  状态条1->setObjectName(QStringLiteral("状态条1"));
  状态条1->setFixedHeight(20);
  状态条1->setSizeGripEnabled(false);
  状态条1窗格0 = new QLabel(状态条1);
  状态条1窗格0->setObjectName(QStringLiteral("状态条1窗格0"));
  // The project's name takes the width it needs, at least the form's 180
  // pixels; what does not fit either pane is cut in the middle.
  状态条1窗格0->setMinimumWidth(180);
  状态条1窗格1 = new QLabel(状态条1);
  状态条1窗格1->setObjectName(QStringLiteral("状态条1窗格1"));
  状态条1窗格1->setMinimumWidth(0);
  elideInMiddle(状态条1窗格0);
  elideInMiddle(状态条1窗格1);
  状态条1->addWidget(状态条1窗格0);
  // The stretch factor of 1 gives this pane the width the project name leaves free.
  状态条1->addWidget(状态条1窗格1, 1);
  setStatusBar(状态条1);
  services.statusPane = 状态条1窗格1;
}

// Builds the page on first use; builtStylePage() is the way to look without building.
StylePage* MainWindow::页样式编辑() {
  return stylePage_ ? stylePage_ : buildStylePage();
}

// Takes the placeholder's place in the tab control, the tab shown staying shown.
StylePage* MainWindow::buildStylePage() {
  // Going through the accessor makes sure the tabs and the placeholder exist before they are used
  // below.
  QTabWidget* tabs = 选择夹1();
  // Assigned before the wiring and the layout call, so that code reached from there finds this
  // page instead of building another.
  stylePage_ = new StylePage;
  // Removing and inserting a tab can change the current index; blocking the signals keeps this
  // swap from looking like the user changing tabs.
  const QSignalBlocker quiet(tabs);
  // Read before the removal shifts it. If the placeholder at 1 is shown, removing it makes another
  // tab current, and inserting the page at 1 does not select it; setting index 1 again does.
  const int shown = tabs->currentIndex();
  const int at = tabs->indexOf(stylePlaceholder_);
  tabs->removeTab(at);
  // removeTab() takes the page out of the control without deleting it, so the placeholder has to
  // be deleted here.
  delete stylePlaceholder_;
  stylePlaceholder_ = nullptr;
  tabs->insertTab(at, stylePage_, QStringLiteral("样式编辑"));
  tabs->setCurrentIndex(shown);
  wireStylePage();
  stylePage_->setUserColumnWidths(rememberedColumnWidths);
  layoutMainWindow(*this);
  return stylePage_;
}

// The file travels as one argument of its own and no shell is involved, so spaces or quotes in its
// name need no escaping.
void openInEditor(MainWindow& window, const FsPath& file) {
  window.startProcess(toFsPath(window.state.editorProgram), {file});
}

void openDescriptionInEditor(MainWindow& window) {
  const AppState& s = window.state;
  // Without an editor or an open project the double-click does nothing and shows no message.
  if (s.editorProgram.empty() || s.projectFolder.empty()) return;
  openInEditor(window, toFsPath(descriptionPath(s.projectFolder)));
}

void openStyleFileInEditor(MainWindow& window) {
  const AppState& s = window.state;
  if (s.editorProgram.empty() || s.projectFolder.empty()) return;
  // The folder as it was listed, byte for byte, whatever its name.
  if (std::optional<FsPath> file = selectedStyleValuesFile(*window.页样式编辑(), window.services))
    openInEditor(window, *file);
}

void showWindowCaption(MainWindow& window) {
  Text caption = programCaption();
  if (!window.state.projectName.empty()) caption += " - " + window.state.projectName;
  // The built check comes first and short-circuits, so a caption set during startup does not query
  // pages that do not exist. An open project named Demo with edits ends in " - Demo *".
  const bool unsaved = window.pageGroupsBuilt() && hasUnsavedEdits(window, EditedPages::Both);
  if (unsaved) caption += " *";
  window.setWindowTitle(toQString(caption));
}

void saveShownPage(MainWindow& window) {
  // Returning here also keeps the shortcut from building the page groups when no project is open.
  if (window.state.projectFolder.empty()) return;
  QWidget* shown = window.选择夹1()->currentWidget();
  // Whatever is neither the description nor the picture page counts as the style page. If the
  // placeholder is the tab shown, 页样式编辑() replaces it with the real page before the save.
  if (shown == window.页基本信息()) saveDescription(*window.页基本信息(), window.services);
  else if (shown == window.页图片()) savePictures(*window.页图片(), window.services);
  else saveStyleValues(*window.页样式编辑(), window.services);
}

void focusEntrySearch(MainWindow& window) {
  // The edit group stays hidden until a project is opened, so before that the shortcut leaves the
  // tabs alone.
  if (!window.分组框编辑()->isVisible()) return;
  window.选择夹1()->setCurrentWidget(window.页样式编辑());
  window.页样式编辑()->focusSearch();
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
