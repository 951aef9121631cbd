#pragma once
#include <cstdint>
#include <functional>

#include "project/app_state.h"

namespace quillora {

struct PackContext {
  std::function<void(const Text&)> setStatus;
  std::function<void(const Text& from, const Text& to)> copyFolder;
  // Bytes done of bytes in all within the current step: building the work
  // folder (the project's packed files), then writing the package (the work
  // folder's files). Each step starts at 0 and ends at its total; empty: none.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Asked between the parts of the package and between the package's own
  // entries; true stops the packing with the earlier package as it was.
  // Empty: never.
  std::function<bool()> cancelRequested;
};

// How a packing ended. Only Done wrote a package; every other end left the
// earlier package, and the project, as they were.
enum class PackEnd {
  Done,
  Cancelled,
  NoProject,       // no project is open
  InsideProject,   // the package would be written into the project, and packed with it next time
  ProjectMissing,  // the project folder is not there
  NameClash,       // names that would meet in the package
  Unreadable,      // a file or folder of the project cannot be read
  NotAFile,        // description.xml is a link or a special file
  TooLarge,        // over a limit: description.xml's reading limit, or the ZIP format's
  NoRoom,          // the disk ran full
  CannotMake,      // the work folder cannot be made beside the package
  CannotWrite,     // the package, or a part of it, cannot be written
};

struct PackOutcome {
  PackEnd end = PackEnd::Done;
  Text status;  // the last status, which says what failed and why
  Text path;    // the file or folder it concerns; empty when none
  bool done() const { return end == PackEnd::Done; }
};

PackOutcome packProjectExplained(const Text& packagePath, const AppState& state, const PackContext& context);
// The same, told only through the statuses.
void packProject(const Text& packagePath, const AppState& state, const PackContext& context);

}  // namespace quillora
