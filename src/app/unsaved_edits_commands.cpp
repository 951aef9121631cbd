/*
 * Guards unsaved edits on the description, style and picture pages, and routes undo and redo to
 * the page in view. Callers name the pages they are about to affect, and one question covers all
 * the edits found there. The pages are built late, so each path first checks that they exist.
 * Without them there is nothing to save or undo.
 */
#include "app/unsaved_edits_commands.h"

#include <QAction>
#include <QTabWidget>
#include <QUndoStack>

#include "app/main_window.h"
#include "pictures/picture_commands.h"
#include "pictures/picture_page.h"
#include "project/description_page.h"
#include "project/encoding.h"
#include "styles/style_page.h"

namespace quillora {
namespace {

// EditedPages values are sets of bits, so a combined value includes each page whose bit it shares.
bool includes(EditedPages pages, EditedPages page) { return (static_cast<int>(pages) & static_cast<int>(page)) != 0; }

}  // namespace

bool hasUnsavedEdits(MainWindow& window, EditedPages pages) {
  if (!window.pageGroupsBuilt()) return false;
  // The style page can be missing even when the page groups are built, hence the null test before
  // it is asked.
  return (includes(pages, EditedPages::Description) && window.页基本信息()->hasUnsavedEdits()) ||
         (includes(pages, EditedPages::Style) && window.builtStylePage() && window.builtStylePage()->hasUnsavedEdits()) ||
         (includes(pages, EditedPages::Pictures) && window.页图片()->hasUnsavedEdits());
}

bool settleUnsavedEdits(MainWindow& window, const Text& caption, EditedPages pages) {
  if (!window.pageGroupsBuilt()) return true;  // no page, no edit
  DescriptionPage& basic = *window.页基本信息();
  StylePage& style = *window.页样式编辑();
  // Has to come before hasUnsavedEdits, so that what is committed here is counted.
  if (includes(pages, EditedPages::Description)) basic.commitTyping();
  const bool description = includes(pages, EditedPages::Description) && basic.hasUnsavedEdits();
  const bool entries = includes(pages, EditedPages::Style) && style.hasUnsavedEdits();
  PicturePage& pictures = *window.页图片();
  const bool pictureEdits = includes(pages, EditedPages::Pictures) && pictures.hasUnsavedEdits();
  if (!description && !entries && !pictureEdits) return true;
  // Names only the pages with edits, joined by 和: description and style edits give "基本信息和样式条目（…）",
  // while picture edits alone start the text without 和.
  Text what;
  if (description) what = "基本信息"_text;
  if (entries) {
    if (!what.empty()) what += "和"_text;
    what += "样式条目（"_text + style.loadedComponentText() + "）"_text;
  }
  if (pictureEdits) {
    if (!what.empty()) what += "和"_text;
    what += "图片（"_text + pictures.componentName() + "）"_text;
  }
  const SaveChoice choice = window.dialogs.askSave(caption, what + "有未保存的修改，是否保存？"_text);
  if (choice == SaveChoice::Cancel) return false;
  // The edits are not cleared here: they stay in the pages, and the caller decides what becomes of
  // them.
  if (choice == SaveChoice::Discard) return true;
  // Saves run in a fixed order and stop at the first that fails. If the style save fails, the
  // description is already on disk and the pictures have not been tried.
  if (description && !saveDescription(basic, window.services)) {
    window.选择夹1()->setCurrentWidget(&basic);  // where the warning's field is
    return false;
  }
  if (entries && !saveStyleValues(style, window.services)) return false;
  if (pictureEdits && !savePictures(pictures, window.services)) return false;
  return true;
}

bool offerSavingBeforePacking(MainWindow& window) {
  // 不保存 packs the files as they are and keeps the edits on screen.
  return settleUnsavedEdits(window, "封包"_text, EditedPages::Both);
}

namespace {

// The undo stack of the page shown, when it has one.
QUndoStack* shownUndoStack(MainWindow& window) {
  if (!window.pageGroupsBuilt()) return nullptr;
  QWidget* shown = window.选择夹1()->currentWidget();
  // The style page is compared only once built.
  if (window.builtStylePage() && shown == window.builtStylePage()) return window.builtStylePage()->undoStack;
  if (shown == window.页图片()) return window.页图片()->undoStack;
  return nullptr;
}

}  // namespace

void undoEntryChange(MainWindow& window) {
  if (QUndoStack* stack = shownUndoStack(window)) stack->undo();
}

void redoEntryChange(MainWindow& window) {
  if (QUndoStack* stack = shownUndoStack(window)) stack->redo();
}

// Has to be called again after the shown page or its stack changes, since the menu items keep the
// state set here.
void showUndoState(MainWindow& window) {
  QUndoStack* stack = shownUndoStack(window);
  window.菜单撤销->setEnabled(stack && stack->canUndo());
  window.菜单重做->setEnabled(stack && stack->canRedo());
}

}  // namespace quillora
