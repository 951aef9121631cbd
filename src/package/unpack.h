#pragma once
#include <cstdint>
#include <functional>

#include "app/app_state.h"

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
};

int unpackPackage(const Text& packagePath, AppState& state, const UnpackContext& context);

// The project a package becomes: its file name without the last extension;
// empty when the name has no "." of its own or begins with the only one.
Text projectNameOf(const Text& packagePath);

// Removes what interrupted unpacks left in the themes folder: staging folders
// no running unpack holds, and set-aside projects, each put back where no
// project took its place.
void removeUnpackLeftovers(const Text& themesFolder);

}  // namespace quillora
