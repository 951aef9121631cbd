// The command table: every event of the program and the operation it runs.
// A page or window reports what the user asked for through its signals; the
// rows here hand each request to the operation, with the page it works on
// and the window's services. A new command is one row here.
#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>

#include "app/main_window.h"
#include "app/main_window_settings_qt.h"
#include "app/open_project_commands.h"
#include "app/opened_file_pane.h"
#include "app/package_commands.h"
#include "app/unsaved_edits_commands.h"
#include "app/window_layout_commands.h"
#include "package/pack_window.h"
#include "package/package_window_frame_qt.h"
#include "package/unpack_window.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_page.h"
#include "preview/preview_pane.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "styles/component_item_commands.h"
#include "styles/entry_editing_commands.h"
#include "styles/entry_value_tools_commands.h"
#include "styles/entry_window.h"
#include "styles/style_page.h"

namespace quillora {

// Connects the menu actions and the search shortcut to their operations. Run it once per window: a
// second run would connect each action again, and one click on undo would then step back twice.
// The window is the context object of these connections, so they end with it and the captured
// `this` is not used afterwards.
void MainWindow::wireCommands() {
  connect(菜单打开, &QAction::triggered, this, [this] { openCommand(*this); });
  connect(菜单解包, &QAction::triggered, this, [this] { unpackCommand(*this); });
  connect(菜单封包, &QAction::triggered, this, [this] { packCommand(*this); });
  // close() sends the window a close event like its title bar button does, so whatever handles
  // that event also covers this action.
  connect(菜单退出, &QAction::triggered, this, &QWidget::close);
  connect(菜单宽480高800, &QAction::triggered, this, [this] { setPreviewSize(*this, 480, 800); });
  connect(菜单宽480高854, &QAction::triggered, this, [this] { setPreviewSize(*this, 480, 854); });
  connect(菜单宽540高960, &QAction::triggered, this, [this] { setPreviewSize(*this, 540, 960); });
  // toggled follows the check mark, also when code changes it, while triggered comes only when the
  // action is activated. The handler therefore gets the new state as `on` in both cases.
  connect(菜单适应窗口, &QAction::toggled, this, [this](bool on) { setPreviewFitting(*this, on); });
  connect(菜单关于, &QAction::triggered, this, [this] { showAbout(*this); });
  connect(菜单撤销, &QAction::triggered, this, [this] { undoEntryChange(*this); });
  connect(菜单重做, &QAction::triggered, this, [this] { redoEntryChange(*this); });
  connect(菜单保存, &QAction::triggered, this, [this] { saveShownPage(*this); });
  // The window is the shortcut's parent and deletes it.
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] { focusEntrySearch(*this); });
  acceptFileDrops(*this);
  // Sets the first undo state by hand, since no signal has reported one yet.
  showUndoState(*this);
}

// Connects the tabs, the splitter, the description page and the preview, then the picture page.
// The page pointers are copied into the handlers here, so the pages must exist before this runs
// and must not be replaced later.
void MainWindow::wirePageGroups() {
  DescriptionPage* basic = descriptionPage_;
  PreviewGroup* preview = previewGroup_;
  connect(tabs_, &QTabWidget::currentChanged, this, [this] { showUndoState(*this); });
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    // The width is stored before the layout runs, so a layout that reads it sees where the handle
    // now is. value(0) gives 0 rather than failing when the splitter has no panes.
    previewPaneWidth = splitter_->sizes().value(0);
    layoutMainWindow(*this);
  });
  connect(basic, &DescriptionPage::unsavedChanged, this, [this] { showWindowCaption(*this); });
  connect(basic, &DescriptionPage::descriptionOpenRequested, this, [this] { openDescriptionInEditor(*this); });
  connect(basic, &DescriptionPage::saveRequested, this, [this, basic] { saveDescription(*basic, services); });
  connect(basic, &DescriptionPage::reloadRequested, this, [this, basic] {
    // Reloading would overwrite what was typed, so unsaved edits are settled first. A false answer
    // ends the request with the page as it was; only the description's edits are asked about here.
    if (!settleUnsavedEdits(*this, "刷新"_text, EditedPages::Description)) return;
    loadDescription(*basic, services);
    分组框编辑()->show();
  });
  connect(preview, &PreviewGroup::wheelTurned, this, [preview](int steps) { scrollPreviewByWheel(*preview, steps); });
  connect(preview, &PreviewGroup::scrollBarMoved, this,
          [preview](int position) { syncPreviewToScrollBar(*preview, position); });
  connect(preview, &PreviewGroup::pictureChosen, this,
          [this, preview](int index) { showPreviewPicture(*preview, services, index); });
  connect(preview, &PreviewGroup::pictureStepRequested, this,
          [this, preview](int step) { stepPreviewPicture(*preview, services, step); });
  wirePicturePage();
}

// Hands the picture page's requests to the picture operations. Requests that carry no row use the
// row selected when the signal arrives, not the one selected at wiring.
void MainWindow::wirePicturePage() {
  PicturePage* pictures = picturePage_;
  connect(pictures, &PicturePage::replaceRequested, this,
          [this, pictures] { chooseReplacingPicture(*pictures, services); });
  connect(pictures, &PicturePage::addRequested, this, [this, pictures] { chooseAddedPicture(*pictures, services); });
  connect(pictures, &PicturePage::exportRequested, this,
          [this, pictures] { exportPicture(*pictures, services, pictures->selectedRow()); });
  connect(pictures, &PicturePage::deleteRequested, this,
          [this, pictures] { deletePicture(*pictures, services, pictures->selectedRow()); });
  connect(pictures, &PicturePage::nameEditRequested, this,
          [this, pictures] { beginRenamingPicture(*pictures, services); });
  connect(pictures, &PicturePage::saveRequested, this, [this, pictures] { savePictures(*pictures, services); });
  // The row and the new name come with the signal, so this handler does not depend on the
  // selection; the name is converted from Qt's string type first.
  connect(pictures, &PicturePage::renameRequested, this, [this, pictures](int row, const QString& name) {
    renamePicture(*pictures, services, row, fromQString(name));
  });
  connect(pictures, &PicturePage::filesDropped, this, [this, pictures](int row, const QStringList& files) {
    takeDroppedPictures(*pictures, services, row, files);
  });
  connect(pictures, &PicturePage::unsavedChanged, this, [this] { showWindowCaption(*this); });
  connect(pictures, &PicturePage::undoStateChanged, this, [this] { showUndoState(*this); });
  // A link on the picture page leads to the style page, which is looked up when the link is
  // followed.
  connect(pictures, &PicturePage::entryLinkActivated, this,
          [this](const Text& entry) { showEntryNamingPicture(*页样式编辑(), services, entry); });
  connect(pictures, &PicturePage::viewerRequested, this,
          [pictures] { openPictureViewer(*pictures, pictures->selectedRow()); });
  // This is a second handler on the tab change, next to the one in wirePageGroups that updates the
  // undo state. Qt runs handlers in the order they were connected, so that update comes first. The
  // picture page is shown afresh on each switch to it, and switches to other tabs do nothing here.
  connect(tabs_, &QTabWidget::currentChanged, this, [this, pictures] {
    if (tabs_->currentWidget() == pictures) showPicturePage(*pictures, stylePage_, services);
  });
}

// Connects the style page. Handlers that choose or relist components also bring the picture page
// up to date, because that page is synced from the style page's state.
void MainWindow::wireStylePage() {
  StylePage* style = stylePage_;
  connect(style, &StylePage::undoStateChanged, this, [this] { showUndoState(*this); });
  connect(style, &StylePage::unsavedChanged, this, [this] { showWindowCaption(*this); });
  connect(style, &StylePage::componentActivated, this, [this, style](int index) {
    // The component is chosen before the sync, which would otherwise work from the previous
    // choice.
    chooseStyleComponent(*style, services, index);
    syncPicturePage(*picturePage_, style, services);
  });
  connect(style, &StylePage::relistRequested, this, [this, style] {
    // Relisting settles edits with the Component scope, whereas reloading the values below uses
    // the Style scope. Refusing leaves both the list and the picture page untouched.
    if (!settleUnsavedEdits(*this, "刷新项目"_text, EditedPages::Component)) return;
    listStyleComponents(*style, services);
    syncPicturePage(*picturePage_, style, services);
  });
  connect(style, &StylePage::saveRequested, this, [this, style] { saveStyleValues(*style, services); });
  connect(style, &StylePage::expandRequested, this, [this, style] { expandComponentArchiveCommand(*style, services); });
  connect(style, &StylePage::nightValuesRequested, this, [this, style] { makeNightValues(*style, services); });
  connect(style, &StylePage::styleFileOpenRequested, this, [this] { openStyleFileInEditor(*this); });
  connect(style, &StylePage::reloadRequested, this, [this, style] {
    // The values are read again only once the edits are settled; on refusal they stay as shown.
    if (settleUnsavedEdits(*this, "刷新条目"_text, EditedPages::Style)) loadStyleValues(*style, services);
  });
  connect(style, &StylePage::addRequested, this, [this, style] { addStyleEntry(*style, services); });
  // The trigger says how the edit was asked for and is passed on unchanged.
  connect(style, &StylePage::editRequested, this,
          [this, style](EditTrigger trigger) { editStyleEntry(*style, services, trigger); });
  connect(style, &StylePage::deleteRequested, this, [this, style] { deleteStyleEntry(*style, services); });
  // Uses the clicked row, which need not be the selected one, and needs both pages: the entry
  // comes from the style page and its picture opens through the picture page.
  connect(style, &StylePage::entryThumbnailClicked, this,
          [this, style](int row) { openPictureOfEntry(*picturePage_, *style, services, row); });
  showUndoState(*this);
}

// Gives the guard the two actions of the unpack window, running and cancelling, and its
// workFinished() result. `thenClose` passes through to cancelWork unchanged. Both closures hold a
// reference to the window, so they must not be called after it is gone.
void wireCommands(UnpackWindow& window) {
  guardPipelineWindow(
      window, [&window] { window.runUnpack(); }, [&window](bool thenClose) { window.cancelWork(thenClose); },
      window.workFinished());
}

// The same arrangement for packing, with runPack as the work; the rule about the window's lifetime
// holds here too.
void wireCommands(PackWindow& window) {
  guardPipelineWindow(
      window, [&window] { window.runPack(); }, [&window](bool thenClose) { window.cancelWork(thenClose); },
      window.workFinished());
}

// The dialog is both sender and context object, so the connections end with it and the captured
// reference is not used afterwards. Value hints are refreshed on each typing change, while the
// entry is committed only on request.
void wireCommands(EntryWindow& dialog) {
  QObject::connect(&dialog, &EntryWindow::commitRequested, &dialog, [&dialog] { commitStyleEntry(dialog); });
  QObject::connect(&dialog, &EntryWindow::colourRequested, &dialog, [&dialog] { pickEntryColour(dialog); });
  QObject::connect(&dialog, &EntryWindow::typingChanged, &dialog, [&dialog] { showEntryValueHints(dialog); });
}

}  // namespace quillora
