#include "package/pack.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "package/pack_faults.h"
#include "package/pack_work_folder.h"
#include "package/package_layout.h"
#include "package/progress_count.h"
#include "project/encoding.h"
#include "project/file_replace.h"
#include "project/file_system.h"
#include "project/files.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "zip/zip_format.h"
#include "zip/zip_pool.h"
#include "zip/zip_writer.h"

namespace quillora {

namespace {

const Text kDone = "封包完成"_text;
const Text kCancelled = "已取消"_text;
const Text kNoProject = "没有可封包的工程！"_text;
const Text kInsideProject = "不能将主题包保存到工程目录中！"_text;
const Text kFailed = "封包失败："_text;
// Why, after the path it concerns.
const Text kNoProjectFolder = "找不到工程目录"_text;
const Text kNameClash = "名称相同，封包后会互相覆盖"_text;
const Text kUnreadable = "无法读取"_text;
const Text kNotAFile = "不是普通文件"_text;
const Text kOverReadLimit = "超过64 MB的读取上限"_text;
const Text kOverZipSize = "超过ZIP格式4 GB的上限"_text;
const Text kOverZipEntries = "超过ZIP格式65535个条目的上限"_text;
const Text kNoRoom = "磁盘空间不足"_text;
const Text kNoFolder = "目录不存在"_text;
const Text kCannotWrite = "无法写入"_text;
const Text kCannotCopy = "无法复制"_text;
const Text kCannotZip = "无法压缩"_text;

bool startsWithPath(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) break;  // a trailing "/"
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// Whether the package would land in the project, where the next packing would
// take it in as one of the project's files. Checked as written and with links resolved.
bool liesInProject(const FsPath& package, const FsPath& project) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path packagePath = fs::absolute(package.bytes(), error).lexically_normal();
  const fs::path projectPath = fs::absolute(project.bytes(), error).lexically_normal();
  if (startsWithPath(packagePath, projectPath)) return true;
  const fs::path realPackage = fs::weakly_canonical(packagePath, error);
  if (error) return false;
  const fs::path realProject = fs::weakly_canonical(projectPath, error);
  if (error) return false;
  return startsWithPath(realPackage, realProject);
}

Text joined(const std::vector<Text>& parts) {
  Text all;
  for (const Text& part : parts) all += (all.empty() ? "" : "、"_text) + part;
  return all;
}

// Component archives being written as tasks of the pool, at most as many at
// once as it has threads, each sharing the pool with the entries of the others.
class ComponentArchives {
 public:
  ComponentArchives(WorkPool* pool, std::function<void(std::uint64_t bytes)> fileAdded)
      : pool_(pool), fileAdded_(std::move(fileAdded)) {}
  ~ComponentArchives() { waitAll(); }

  void start(std::size_t index, const FsPath& source, const FsPath& target, std::uint64_t cost) {
    if (!pool_) {
      if (compressPathOn(source, target, nullptr, fileAdded_) != zipSuccess) failed(index);
      return;
    }
    pool_->waitFor(building_, pool_->threads() - 1);
    pool_->submit(
        building_,
        [this, index, source, target] {
          if (compressPathOn(source, target, pool_, fileAdded_) != zipSuccess) failed(index);
          return true;
        },
        cost);
  }

  // The index of the first part that failed so far, or SIZE_MAX.
  std::size_t firstFailure() {
    std::lock_guard lock(mutex_);
    return firstFailure_;
  }

  std::size_t waitAll() {
    if (pool_) pool_->wait(building_);
    return firstFailure();
  }

 private:
  void failed(std::size_t index) {
    std::lock_guard lock(mutex_);
    firstFailure_ = std::min(firstFailure_, index);
  }

  WorkPool* pool_;
  WorkGroup building_;
  const std::function<void(std::uint64_t bytes)> fileAdded_;  // from the threads of the archives
  std::mutex mutex_;
  std::size_t firstFailure_ = SIZE_MAX;
};

// One packing's statuses and the outcome it ends with.
struct Run {
  const PackContext& context;

  void report(const Text& status) const {
    if (context.setStatus) context.setStatus(status);
  }
  bool cancelled() const { return context.cancelRequested && context.cancelRequested(); }
  PackOutcome end(PackEnd end, const Text& status, const Text& path = Text()) const {
    report(status);
    return {end, status, path};
  }
  // "封包失败：" with the path (or paths) concerned and why.
  PackOutcome fail(PackEnd end, const Text& path, const Text& why, const Text& shown = Text()) const {
    return this->end(end, kFailed + (shown.empty() ? path : shown) + "："_text + why, path);
  }
};

// Why the part at `source` did not go into the work folder: a file of it that
// cannot be read, a full disk, or else only that it failed.
PackOutcome partFailed(const Run& run, const FsPath& source, std::uint64_t bytes, const PackWorkFolder& work,
                       const Text& packagePath, const Text& otherwise) {
  const FsPath unreadable = firstUnreadable(source);
  if (!unreadable.empty()) return run.fail(PackEnd::Unreadable, fromFsName(unreadable), kUnreadable);
  // The work folder lies beside the package: its disk is the package's.
  if (lacksRoom(work.path(), bytes)) return run.fail(PackEnd::NoRoom, packagePath, kNoRoom);
  return run.fail(PackEnd::CannotWrite, fromFsName(source), otherwise);
}

}  // namespace

PackOutcome packProjectExplained(const Text& packagePath, const AppState& state, const PackContext& context) {
  const Run run{context};
  const Text& project = state.projectFolder;
  if (project.empty()) return run.end(PackEnd::NoProject, kNoProject);
  const FsPath fsProject = toFsPath(project);
  const FsPath fsPackage = toFsPath(packagePath);
  if (liesInProject(fsPackage, fsProject)) return run.end(PackEnd::InsideProject, kInsideProject, packagePath);

  run.report(packagePath);
  if (!isFolder(fsProject)) return run.fail(PackEnd::ProjectMissing, project, kNoProjectFolder);
  const PackageRoot root = planPackageRoot(fsProject);
  if (!root.listed) return run.fail(PackEnd::Unreadable, project, kUnreadable);
  if (!root.clashing.empty()) {
    std::vector<Text> names;
    for (const FsPath& name : root.clashing) names.push_back(joinPath(project, fromFsName(name)));
    return run.fail(PackEnd::NameClash, names.front(), kNameClash, joined(names));
  }
  auto pathOf = [&](const PackagePart& part) { return joinPath(project, fromFsName(part.listedName)); };

  // Only the project's own file goes in, and only one that loading would read.
  struct stat info {};
  if (::lstat(descriptionFsPath(fsProject).c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return run.fail(PackEnd::NotAFile, descriptionPath(project), kNotAFile);
    if (static_cast<std::uint64_t>(info.st_size) > kXmlReadLimit)
      return run.fail(PackEnd::TooLarge, descriptionPath(project), kOverReadLimit);
  }
  // What the format cannot hold is said before anything is written.
  std::vector<TreeWeight> weights;
  std::uint64_t projectBytes = 0, packageEntries = 0;
  for (const PackagePart& part : root.parts) {
    TreeWeight weight = weighTree(fsProject / part.listedName);
    if (!weight.tooLarge.empty()) return run.fail(PackEnd::TooLarge, fromFsName(weight.tooLarge), kOverZipSize);
    if (part.kind == PartKind::Component && weight.entries > zip::maxEntries)
      return run.fail(PackEnd::TooLarge, pathOf(part), kOverZipEntries);
    packageEntries += part.kind == PartKind::Folder ? 1 + weight.entries : 1;
    projectBytes += weight.bytes;
    weights.push_back(std::move(weight));
  }
  if (packageEntries > zip::maxEntries) return run.fail(PackEnd::TooLarge, packagePath, kOverZipEntries);
  // An earlier package that cannot be replaced is not worth the work.
  if (::stat(fsPackage.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || !userMayWrite(fsPackage, info)))
    return run.fail(PackEnd::CannotWrite, packagePath, kCannotWrite);
  if (run.cancelled()) return run.end(PackEnd::Cancelled, kCancelled);

  const PackWorkFolder work(fsPackage);
  if (!work.made()) {
    if (work.error() == ENOSPC || work.error() == EDQUOT) return run.fail(PackEnd::NoRoom, packagePath, kNoRoom);
    const bool noFolder = work.error() == ENOENT || work.error() == ENOTDIR;
    return run.fail(PackEnd::CannotWrite, packagePath, noFolder ? kNoFolder : kCannotWrite);
  }
  const Text workText = fromFsName(work.path());
  ProgressCount building(context.progress, projectBytes);

  // The root's files are copied as they are: the description, component
  // archives kept as files, whatever else the author keeps there.
  for (std::size_t i = 0; i < root.parts.size(); ++i) {
    const PackagePart& part = root.parts[i];
    if (part.kind != PartKind::File) continue;
    if (run.cancelled()) return run.end(PackEnd::Cancelled, kCancelled);
    const FsPath source = fsProject / part.listedName;
    if (!copyFile(source, work.path() / part.packedName))
      return partFailed(run, source, weights[i].bytes, work, packagePath, kCannotCopy);
    building.add(weights[i].bytes);
  }

  const unsigned threads = workThreads();
  std::optional<WorkPool> pool;
  if (threads > 1) pool.emplace(threads);
  WorkPool* workers = pool ? &*pool : nullptr;
  {
    // The component archives are built alongside each other and the copies, as
    // tasks of the pool; the copies stay on this thread, where the context's
    // callback expects them. A failure names the first part, in listing order,
    // that failed.
    ComponentArchives archives(workers, [&building](std::uint64_t bytes) { building.add(bytes); });
    std::size_t failedAt = root.parts.size();
    bool cancelled = false;
    // The archives start the costliest first; the copies, which need no thread
    // of the pool, run once as many archives as can start at once are at work.
    std::vector<std::uint64_t> costs;
    for (const TreeWeight& weight : weights) costs.push_back(weight.bytes);
    std::vector<std::size_t> order, copies;
    for (std::size_t i : costliestFirst(costs)) {
      if (root.parts[i].kind == PartKind::Folder) copies.push_back(i);
      else if (root.parts[i].kind == PartKind::Component) order.push_back(i);
    }
    order.insert(order.begin() + std::min<std::size_t>(order.size(), threads), copies.begin(), copies.end());
    for (std::size_t i : order) {
      const PackagePart& part = root.parts[i];
      // Only a part listed earlier may still name the failure.
      if (failedAt < i || archives.firstFailure() < i) continue;
      if ((cancelled = run.cancelled())) break;
      const Text shown = fromFsName(part.packedName);
      const FsPath source = fsProject / part.listedName;
      const FsPath target = work.path() / part.packedName;
      if (part.kind == PartKind::Folder) {
        run.report("复制"_text + shown);
        bool copied = true;  // the window's copy reports nothing: what arrived tells
        if (context.copyFolder) context.copyFolder(pathOf(part), joinPath(workText, shown));
        else copied = copyTree(source, target);
        if (!copied || !firstNotCopied(source, target).empty()) failedAt = std::min(failedAt, i);
        else building.add(weights[i].bytes);
      } else {
        run.report("压缩"_text + shown);
        archives.start(i, source, target, weights[i].bytes);
      }
    }
    failedAt = std::min(failedAt, archives.waitAll());
    if (failedAt < root.parts.size()) {
      const PackagePart& part = root.parts[failedAt];
      const FsPath source = fsProject / part.listedName;
      if (part.kind == PartKind::Component)
        return partFailed(run, source, weights[failedAt].bytes, work, packagePath, kCannotZip);
      // The first file that did not arrive tells more than its folder.
      const FsPath missing = firstNotCopied(source, work.path() / part.packedName);
      return partFailed(run, missing.empty() ? source : missing, weights[failedAt].bytes, work, packagePath,
                        kCannotCopy);
    }
    if (cancelled) return run.end(PackEnd::Cancelled, kCancelled);
  }
  building.finish();
  if (run.cancelled()) return run.end(PackEnd::Cancelled, kCancelled);

  run.report("压缩主题包"_text);
  const std::uint64_t workBytes = weighTree(work.path()).bytes;
  ProgressCount writing(context.progress, workBytes);
  // Asked before each entry; remembered, so a stop is told from a failure without asking again.
  bool stopped = false;
  auto stopRequested = [&] { return stopped = run.cancelled(); };
  if (compressPathOn(work.path(), fsPackage, workers, [&](std::uint64_t bytes) { writing.add(bytes); },
                     stopRequested) != zipSuccess) {
    if (stopped) return run.end(PackEnd::Cancelled, kCancelled);
    if (lacksRoom(work.parent(), workBytes)) return run.fail(PackEnd::NoRoom, packagePath, kNoRoom);
    if (workBytes > zip::maxSize32) return run.fail(PackEnd::TooLarge, packagePath, kOverZipSize);
    return run.fail(PackEnd::CannotWrite, packagePath, kCannotWrite);
  }
  writing.finish();
  return run.end(PackEnd::Done, kDone);
}

void packProject(const Text& packagePath, const AppState& state, const PackContext& context) {
  (void)packProjectExplained(packagePath, state, context);
}

}  // namespace quillora
