#pragma once
#include <cstdint>
#include <functional>

#include "project/paths.h"
#include "project/text.h"

namespace quillora {

// Result codes shared by the ZIP operations.
constexpr int zipSuccess = 1;
constexpr int zipFailure = 0;
constexpr int zipBadArgument = -1;

// Writes a new archive of a folder's tree or of one file; returns a result code.
// Deflates on as many threads as workThreads() gives; the archive is the same
// byte for byte, times aside, whatever their number.
int compressPath(const Text& source, const Text& archive);
// The same, calling `fileAdded` with the size of each file once it is in the archive.
int compressPath(const Text& source, const Text& archive, const std::function<void(std::uint64_t bytes)>& fileAdded);

class WorkPool;
// The same on the given pool's threads, shared with other work; none is one thread.
// `cancelRequested` is asked before each entry; true stops the writing as a
// failure, leaving no archive and an earlier one as it was.
int compressPathOn(const FsPath& source, const FsPath& archive, WorkPool* pool,
                   const std::function<void(std::uint64_t bytes)>& fileAdded = {},
                   const std::function<bool()>& cancelRequested = {});

}  // namespace quillora
