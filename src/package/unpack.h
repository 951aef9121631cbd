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

}  // namespace quillora
