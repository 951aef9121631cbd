#pragma once
// Dialogs that record what the program shows and answer from a script.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/dialogs.h"

namespace quillora::test {

struct ShownBox {
  std::string kind;  // "warning", "information", "error", "question", "askSave"
  Text caption, text;
  bool defaultNo = false;
};

struct FakeDialogs {
  std::vector<ShownBox> shown;
  std::vector<FileDialogRequest> fileRequests;
  std::deque<bool> answers;      // for questions; an empty script answers No
  std::deque<Text> chosenFiles;  // for file dialogs; an empty script cancels
  std::deque<SaveChoice> saveAnswers;  // for askSave; an empty script cancels
  // The colour picker: the colour it was opened with, and what it answers
  // (nothing cancels; an empty script cancels too).
  std::vector<std::uint32_t> colourRequests;
  std::deque<std::optional<std::uint32_t>> pickedColours;

  Dialogs dialogs() {
    Dialogs d;
    d.warning = [this](const Text& c, const Text& t) { shown.push_back({"warning", c, t}); };
    d.information = [this](const Text& c, const Text& t) { shown.push_back({"information", c, t}); };
    d.error = [this](const Text& c, const Text& t) { shown.push_back({"error", c, t}); };
    d.question = [this](const Text& c, const Text& t, bool defaultNo) {
      shown.push_back({"question", c, t, defaultNo});
      if (answers.empty()) return false;
      bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    d.askSave = [this](const Text& c, const Text& t) {
      shown.push_back({"askSave", c, t});
      if (saveAnswers.empty()) return SaveChoice::Cancel;
      SaveChoice answer = saveAnswers.front();
      saveAnswers.pop_front();
      return answer;
    };
    auto file = [this](const FileDialogRequest& request) {
      fileRequests.push_back(request);
      if (chosenFiles.empty()) return Text();
      Text chosen = chosenFiles.front();
      chosenFiles.pop_front();
      return chosen;
    };
    d.openFile = file;
    d.saveFile = file;
    d.pickColour = [this](const Text&, std::uint32_t initial) -> std::optional<std::uint32_t> {
      colourRequests.push_back(initial);
      if (pickedColours.empty()) return std::nullopt;
      std::optional<std::uint32_t> picked = pickedColours.front();
      pickedColours.pop_front();
      return picked;
    };
    return d;
  }
};

}  // namespace quillora::test
