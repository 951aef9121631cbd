#pragma once
// Expanding a component kept as a ZIP archive at the project's root into a
// folder of the same name, which then takes the archive's place: packing zips
// the folder back into an entry of that name, so the archive file is removed.
#include "project/paths.h"
#include "zip/zip_reader.h"

namespace quillora {

enum class ExpandEnd {
  Done,
  NotArchive,     // the file is gone or no longer a ZIP archive
  CannotStage,    // no folder can be made beside it (a read-only project)
  Refused,        // the reader did not take every entry whole: see the outcome
  CannotReplace,  // the archive could not give way to the folder
};

struct ExpandOutcome {
  ExpandEnd end = ExpandEnd::Done;
  ExtractOutcome reader;  // for Refused
};

// Every entry goes through the ZIP reader with all its checks, into a hidden
// folder beside the archive; only when all of them came out whole does the
// folder take the archive's name. Otherwise the project is as it was.
ExpandOutcome expandComponentArchive(const Text& projectFolder, const FsPath& listedName);

// "展开NAME失败：" and why, for the user.
Text expandFailureText(const Text& shownName, const ExpandOutcome& outcome);

}  // namespace quillora
