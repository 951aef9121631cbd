#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "project/paths.h"
#include "project/text.h"

namespace quillora {

// Extracts every entry below the target folder; returns a result code.
int extractArchive(const Text& archive, const Text& targetFolder);

// Why an extraction ended, so that callers and tests can tell the checks apart.
enum class ExtractEnd {
  Done,             // every entry written
  StoppedEarly,     // an entry's headers could not be read or disagree: the ones before stay
  StoppedAtMethod,  // an entry of a method other than stored and deflated: the ones before stay
  BadArgument,      // an empty argument or no archive
  NoTarget,         // the target folder cannot be created or opened
  NotArchive,       // not a regular file, or the beginning or the directory unreadable
  Unsupported,      // a method, encryption or entry kind this reader does not handle
  UnsafeName,       // absolute, drive-relative or climbing out
  NameTooLong,      // a name no folder of the target can hold
  Overlap,          // entries sharing bytes with each other or the directory
  SizeLies,         // data running past, or short of, the sizes the entry declares
  NoRoom,           // the target's file system would be left without its margin
  CannotWrite,      // a file or folder could not be created or written
  DataError,        // damaged compressed data or a wrong CRC-32
  Cancelled,        // the caller asked to stop
};

// The reason as the user reads it ("数据校验错误"); empty for Done.
Text extractEndReason(ExtractEnd end);

struct ExtractOutcome {
  ExtractEnd end = ExtractEnd::Done;
  Text entry;  // the entry that ended it, where one did, as a text
};

// Lets an unpack take the root files that are archives themselves in memory
// rather than as files: the reader makes a folder of the entry's name where the
// file would go and hands the entry's bytes over, checked as a file's are. An
// entry is handed over only where no other entry of the archive shares its
// name, so the folder changes nothing else the archive gives.
struct RootArchiveHandover {
  std::uint64_t largest = 16u << 20;  // a larger entry is written as a file
  std::uint64_t budget = 32u << 20;   // bytes being handed over at once, all threads together
  std::function<bool(const FsPath& name)> mayTake;  // empty: any name
  // From the extraction's threads, with the folder made. False declines after
  // all: the caller has emptied the folder, and the entry is written as a file.
  std::function<bool(const FsPath& name, const std::vector<std::uint8_t>& bytes)> take;
};

class WorkPool;

struct ExtractOptions {
  unsigned threads = 0;  // 0: workThreads(); the outcome is the one a single thread reaches
  // Where the extraction's other threads come from, shared with other work;
  // none: a pool of its own while it runs.
  WorkPool* pool = nullptr;
  // Entries written of the entries in all, after each entry (from 0, before
  // the first); with several threads, from theirs, one call at a time.
  std::function<void(std::uint64_t done, std::uint64_t total)> entryDone;
  const RootArchiveHandover* handover = nullptr;
  // Asked between entries, from the extraction's threads; true ends it with Cancelled.
  std::function<bool()> cancelRequested;
  // The archive's bytes, held in memory: then no file is read, and every
  // check and limit of the file path still holds.
  std::optional<std::span<const std::uint8_t>> inMemory;
};

ExtractOutcome extractArchiveWith(const FsPath& archive, const FsPath& targetFolder, const ExtractOptions& options);

int extractResultCode(ExtractEnd end);
// Only what this reader does not handle goes to the extractor tool, never what
// it refused for safety.
bool toolMayTakeOver(ExtractEnd end);

// What an archive's central directory declares: for checking room before any
// other tool extracts it.
struct ArchivePlan {
  std::uint64_t totalSize = 0;
  std::uint64_t largestSize = 0;
  std::uint64_t entries = 0;
  std::uint64_t folders = 0;  // at most this many made for the entries' paths
  // The bytes and inodes the extraction may take at most, counting a block per file and folder.
  std::uint64_t bytesNeeded() const { return totalSize + (entries + folders) * 4096; }
  std::uint64_t inodesNeeded() const { return entries + folders; }
};
std::optional<ArchivePlan> planArchive(const FsPath& archive);

// True when writing `bytes` in `entries` new files below the folder leaves its
// file system a margin of free space and inodes (5 %, at most 64 MiB and 64 Ki inodes).
bool leavesRoom(const FsPath& folder, std::uint64_t bytes, std::uint64_t entries);
bool leavesRoomAt(int folder, std::uint64_t bytes, std::uint64_t entries);

}  // namespace quillora
