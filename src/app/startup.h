#pragma once
// Start-up steps that need no window: where the program lives, the extractor
// tool beside it, and the editor.
#include "project/app_state.h"

namespace quillora {

// The folder of the running executable, without a trailing "/".
Text currentProgramFolder();
// A program folder installed for every user, as the Debian package's is, holds a
// file of this name: it is never written, by root neither.
inline constexpr char kSharedProgramFolderMark[] = "shared-program-folder";

// Where the program keeps its themes folder and tool link: its own folder while
// that can be written and is not shared, else the user's $XDG_DATA_HOME/quillora
// (by default ~/.local/share/quillora), made when missing.
Text programDataFolder(const Text& programFolder);

// Links programFolder/unzip to the tool when nothing of that name exists yet;
// an existing entry, whatever it is, is never touched.
void deployExtractor(const Text& programFolder, const Text& toolTarget);
// The editor is the fixed path when that file exists, else none for the whole run.
void detectEditor(AppState& state, const Text& editorPath);
// The main window's created event, in its order.
void runStartupSteps(AppState& state, const Text& programFolder, const Text& toolTarget, const Text& editorPath);

// The whole program: makes its folder the working folder, shows the main
// window, opens `openedPath` in it as a dropped file would be (when not empty)
// and returns when its last window has closed.
int startApplication(int argc, char** argv, const Text& openedPath = Text());

}  // namespace quillora
