#pragma once
#include <functional>

#include "app/app_state.h"

namespace quillora {

struct PackContext {
  std::function<void(const Text&)> setStatus;
  std::function<void(const Text& from, const Text& to)> copyFolder;
};

void packProject(const Text& packagePath, const AppState& state, const PackContext& context);

}  // namespace quillora
