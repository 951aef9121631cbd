#pragma once
// What a page's operations ask of the window around them: the program's
// state, its boxes, the status pane, the caption, the question about
// unsaved edits, and which page is in front. The main window fills it once;
// the operations take it instead of the window, so that no page reaches
// into another.
#include <functional>

#include "project/app_state.h"
#include "shell/dialogs.h"

class QLabel;
class QWidget;

namespace quillora {

// Pictures are the 图片 page's; Component is what switching the component
// loses (its entries and its pictures); Both is every page.
enum class EditedPages { Description = 1, Style = 2, Pictures = 4, Component = 6, Both = 7 };

struct WindowServices {
  AppState& state;
  Dialogs& dialogs;
  const Text& programFolder;  // where the themes folder and the tool link live
  QLabel* statusPane = nullptr;  // the status bar's second pane: what the last step found
  std::function<void()> showCaption{};
  std::function<bool(EditedPages pages)> hasUnsavedEdits{};
  // Asks 保存 / 不保存 / 取消 when the pages hold unsaved edits; true when the
  // caller may go on (unsaved_edits_commands.h tells the rest).
  std::function<bool(const Text& caption, EditedPages pages)> settleUnsavedEdits{};
  // The edit group's tabs: whether a page is the one in front, and bringing one there.
  std::function<bool(const QWidget* page)> isPageShown{};
  std::function<void(QWidget* page)> showPage{};
};

// A report that needs no answer, such as a save that worked: shown in the
// status pane for a few seconds.
void showPassingStatus(const WindowServices& shell, const Text& text);
inline constexpr int kPassingStatusMilliseconds = 5000;

}  // namespace quillora
