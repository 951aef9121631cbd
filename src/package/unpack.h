#pragma once
#include <functional>

#include "app/app_state.h"

namespace quillora {

struct UnpackContext {
  Text programFolder;
  std::function<void(const Text&)> setStatus;
  std::function<bool(const Text& question)> askReplace;
  Text themesFolder;  // empty: the themes folder of programFolder
};

int unpackPackage(const Text& packagePath, AppState& state, const UnpackContext& context);

// Removes what interrupted unpacks left in the themes folder: staging folders
// no running unpack holds, and set-aside projects, each put back where no
// project took its place.
void removeUnpackLeftovers(const Text& themesFolder);

}  // namespace quillora
