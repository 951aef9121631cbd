#pragma once
#include <cstdint>
#include <functional>

#include "project/app_state.h"

namespace quillora {

struct UnpackContext {
  Text programFolder;
  std::function<void(const Text&)> setStatus;
  std::function<bool(const Text& question)> askReplace;
  Text themesFolder;  // empty: the themes folder of programFolder
  // Done of all within the current step: the package's entries while it is
  // extracted, then its root files while component archives are expanded.
  // Each step starts at 0 and ends at its total; empty: none.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  // Asked between entries and steps, also from worker threads; true stops the
  // unpack with nothing installed. Empty: never.
  std::function<bool()> cancelRequested;
};

// How an unpack ended. Only Installed changed anything.
enum class UnpackOutcome {
  Installed,
  InvalidName,       // the file name gives no project name
  Declined,          // No to the replace question
  CannotMakeFolder,  // the themes folder, or a folder in it, cannot be made
  EntryFailed,       // an entry of the package or of a component did not come out whole
  NoRoom,
  NoDescription,
  BadComponent,      // a component name that packing would misread
  CannotInstall,     // the project could not be put in its place
  Cancelled,
};

struct UnpackResult {
  UnpackOutcome outcome = UnpackOutcome::Installed;
  Text message;   // the last status shown
  Text concerns;  // the folder, entry or component it concerns, where there is one
  bool installed() const { return outcome == UnpackOutcome::Installed; }
};

// Builds the project in a staging folder and installs it only when every
// entry came out whole; otherwise an earlier project stays as it was.
UnpackResult unpackPackageResult(const Text& packagePath, AppState& state, const UnpackContext& context);
// The same, as 1 for an installed project and 0 otherwise.
int unpackPackage(const Text& packagePath, AppState& state, const UnpackContext& context);

// The project a package becomes: its file name without the last extension;
// empty when the name has no "." of its own or begins with the only one.
Text projectNameOf(const Text& packagePath);

// Where unpacked projects go: the themes folder beside the program.
Text themesFolder(const Text& programFolder);

// Removes what interrupted unpacks left in the themes folder: staging folders
// no running unpack holds, and set-aside projects, each put back where no
// project took its place.
void removeUnpackLeftovers(const Text& themesFolder);

}  // namespace quillora
