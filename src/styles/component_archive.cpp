#include "styles/component_archive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "project/encoding.h"
#include "project/file_system.h"
#include "project/folder_lock.h"
#include "project/work_names.h"
#include "zip/zip_signature.h"

namespace quillora {
namespace {

// A fresh hidden folder beside the archive, on its file system so that a
// rename puts it in place, with the permissions an ordinary new folder gets,
// locked while the expansion runs. Folders that killed expansions left are
// removed first.
LockedFolder makeStagingFolder(const FsPath& project) {
  removeAbandonedFolders(project, FsPath(kExpandingPrefix));
  LockedFolder made = makeLockedFolder(project, FsPath(kExpandingPrefix));
  if (made.held) ::fchmod(made.held.get(), 0777 & ~currentUmask());
  return made;
}

// The folder takes the archive's name in one step where the file system can
// swap the two; elsewhere the archive steps aside first and comes back if the
// folder cannot take its place. The archive's bytes end up at `staging`.
bool putInPlace(const FsPath& staging, const FsPath& archive, const FsPath& aside) {
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, archive.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (!renameEntry(archive, aside)) return false;
  if (renameEntry(staging, archive)) return renameEntry(aside, staging) || removeFile(aside);
  renameEntry(aside, archive);
  return false;
}

}  // namespace

ExpandOutcome expandComponentArchive(const Text& projectFolder, const FsPath& listedName) {
  const FsPath project = toFsPath(projectFolder);
  const FsPath archive = project / listedName;
  if (!isFile(archive) || !startsWithLocalHeader(archive)) return {ExpandEnd::NotArchive, {}};
  const LockedFolder held = makeStagingFolder(project);
  const FsPath& staging = held.path;
  if (staging.empty()) return {ExpandEnd::CannotStage, {}};
  const ExtractOutcome read = extractArchiveWith(archive, staging, {});
  if (read.end != ExtractEnd::Done) {
    removeTree(staging);
    return {ExpandEnd::Refused, read};
  }
  if (!putInPlace(staging, archive, staging + ".archive")) {
    removeTree(staging);
    return {ExpandEnd::CannotReplace, {}};
  }
  removeTree(staging);  // now the archive's bytes, which the folder holds
  return {ExpandEnd::Done, {}};
}

namespace {

Text readerReason(const ExtractOutcome& outcome) {
  Text why = extractEndReason(outcome.end);
  if (!outcome.entry.empty()) why += "（"_text + outcome.entry + "）"_text;
  return why;
}

}  // namespace

Text expandFailureText(const Text& shownName, const ExpandOutcome& outcome) {
  Text why;
  switch (outcome.end) {
    case ExpandEnd::NotArchive: why = "文件已不存在或不是压缩包"_text; break;
    case ExpandEnd::CannotStage: why = "无法在工程目录中创建目录"_text; break;
    case ExpandEnd::Refused: why = readerReason(outcome.reader); break;
    case ExpandEnd::CannotReplace: why = "无法以目录替换压缩包"_text; break;
    case ExpandEnd::Done: break;
  }
  return "展开"_text + shownName + "失败："_text + why + "。压缩包保持原样。"_text;
}

}  // namespace quillora
