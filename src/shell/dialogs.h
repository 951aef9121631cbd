#pragma once
// The one way the program asks or tells the user something in a box. The
// program fills it with Qt's boxes, tests with a scripted fake.
#include <cstdint>
#include <functional>
#include <optional>

#include "project/text.h"

namespace quillora {

struct FileDialogRequest {
  Text title;
  Text filterName;     // "Miui主题包(*.mtz)"
  Text filterPattern;  // "*.mtz", or an exact file name
  Text fileName;       // proposed file name
  Text folder;         // initial folder; empty leaves it to the toolkit
  Text defaultSuffix;  // save dialogs only, without the dot
};

// The answer to the question asked before unsaved edits would be lost.
enum class SaveChoice { Save, Discard, Cancel };

struct Dialogs {
  // caption, text
  std::function<void(const Text&, const Text&)> warning;
  std::function<void(const Text&, const Text&)> information;
  std::function<void(const Text&, const Text&)> error;
  // caption, text, whether No is the default button; true only for Yes
  std::function<bool(const Text&, const Text&, bool)> question;
  // caption, text: 保存 / 不保存 / 取消; anything but a button is Cancel
  std::function<SaveChoice(const Text& caption, const Text& text)> askSave;
  // the chosen path, or empty when cancelled
  std::function<Text(const FileDialogRequest&)> openFile;
  std::function<Text(const FileDialogRequest&)> saveFile;
  // caption, the colour first shown as 0xAARRGGBB; the chosen colour with its
  // alpha, or nothing when cancelled
  std::function<std::optional<std::uint32_t>(const Text&, std::uint32_t)> pickColour;
};

}  // namespace quillora
