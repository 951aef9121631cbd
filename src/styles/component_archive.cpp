#include "styles/component_archive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "project/file_system.h"
#include "styles/component_list.h"

namespace quillora {
namespace {

// A fresh hidden folder beside the archive, on its file system so that a
// rename puts it in place, with the permissions an ordinary new folder gets;
// empty when none can be made.
FsPath makeStagingFolder(const FsPath& project) {
  FsPath pattern = joinFsPath(project, ".expanding-XXXXXX");
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return FsPath();
  FsPath made(buffer.data());
  ::chmod(made.c_str(), 0777 & ~currentUmask());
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
  const FsPath archive = joinFsPath(project, listedName);
  if (!isFile(archive) || !startsWithLocalHeader(archive)) return {ExpandEnd::NotArchive, {}};
  const FsPath staging = makeStagingFolder(project);
  if (staging.empty()) return {ExpandEnd::CannotStage, {}};
  const ExtractOutcome read = extractArchiveWith(fromFsName(archive), fromFsName(staging), {});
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
  Text why;
  switch (outcome.end) {
    case ExtractEnd::StoppedEarly: why = "条目头损坏"; break;
    case ExtractEnd::StoppedAtMethod:
    case ExtractEnd::Unsupported: why = "不支持的压缩方式或加密"; break;
    case ExtractEnd::UnsafeName: why = "条目名指向目录之外"; break;
    case ExtractEnd::Overlap: why = "条目数据相互重叠"; break;
    case ExtractEnd::SizeLies: why = "条目大小与数据不符"; break;
    case ExtractEnd::NoRoom: why = "磁盘空间不足"; break;
    case ExtractEnd::CannotWrite: why = "无法写入文件"; break;
    case ExtractEnd::DataError: why = "数据损坏或校验不符"; break;
    case ExtractEnd::NotArchive:
    case ExtractEnd::BadArgument: why = "不是有效的压缩包"; break;
    case ExtractEnd::NoTarget: why = "无法创建目录"; break;
    case ExtractEnd::NameTooLong: why = "文件名过长"; break;
    case ExtractEnd::Cancelled: why = "已取消"; break;
    case ExtractEnd::Done: break;
  }
  if (!outcome.entry.empty()) why += "（" + outcome.entry + "）";
  return why;
}

}  // namespace

Text expandFailureText(const Text& shownName, const ExpandOutcome& outcome) {
  Text why;
  switch (outcome.end) {
    case ExpandEnd::NotArchive: why = "文件已不存在或不是压缩包"; break;
    case ExpandEnd::CannotStage: why = "无法在工程目录中创建目录"; break;
    case ExpandEnd::Refused: why = readerReason(outcome.reader); break;
    case ExpandEnd::CannotReplace: why = "无法以目录替换压缩包"; break;
    case ExpandEnd::Done: break;
  }
  return "展开" + shownName + "失败：" + why + "。压缩包保持原样。";
}

}  // namespace quillora
