#pragma once
#include <cstdint>
#include <functional>

#include "app/app_state.h"

namespace quillora {

struct PackContext {
  std::function<void(const Text&)> setStatus;
  std::function<void(const Text& from, const Text& to)> copyFolder;
  // Bytes done of bytes in all within the current step: building the work
  // folder (the project's packed files), then writing the package (the work
  // folder's files). Each step starts at 0 and ends at its total; empty: none.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

void packProject(const Text& packagePath, const AppState& state, const PackContext& context);

}  // namespace quillora
