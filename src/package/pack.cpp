#include "package/pack.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>
#include <string>
#include <system_error>
#include <vector>

#include "package/progress_count.h"
#include "package/zip_pool.h"
#include "package/zip_writer.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "styles/component_rule.h"

namespace quillora {

namespace {

void report(const PackContext& context, const Text& status) {
  if (context.setStatus) context.setStatus(status);
}

bool startsWithPath(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty() && std::next(f) == folder.end()) break;  // a trailing "/"
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

// Whether the package would land in the work folder, which is compressed into
// it and then deleted. Checked as written and with links resolved.
bool liesInWorkFolder(const FsPath& package, const FsPath& project) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path packagePath = fs::absolute(package, error).lexically_normal();
  const fs::path projectPath = fs::absolute(project, error).lexically_normal();
  if (startsWithPath(packagePath, projectPath / kWorkFolderName)) return true;
  const fs::path realPackage = fs::weakly_canonical(packagePath, error);
  if (error) return false;
  const fs::path realProject = fs::weakly_canonical(projectPath, error);
  if (error) return false;
  return startsWithPath(realPackage, realProject / kWorkFolderName);
}

struct PackedFolder {
  Text listedName;  // reaches the folder, whatever its letter case
  Text lowerName;   // what it becomes in the package
  bool resource;
};

// Whether every file below the source arrived in the copy at its full size:
// the copy may be done by a callback that reports nothing.
bool copiedWhole(const FsPath& from, const FsPath& to) {
  const std::vector<ListedEntry> entries = listFolder(from);
  if (entries.empty()) {
    // Empty, or unreadable (and so not copied either).
    DIR* dir = ::opendir(from.c_str());
    if (!dir) return false;
    ::closedir(dir);
  }
  for (const ListedEntry& entry : entries) {
    const FsPath source = joinFsPath(from, entry.name);
    const FsPath target = joinFsPath(to, entry.name);
    if (entry.kind == EntryKind::Folder) {
      if (!isFolder(target) || !copiedWhole(source, target)) return false;
    } else if (entry.kind == EntryKind::File) {
      struct stat a {}, b {};
      if (::lstat(source.c_str(), &a) != 0) continue;  // gone since it was listed
      if (::lstat(target.c_str(), &b) != 0 || !S_ISREG(b.st_mode) || a.st_size != b.st_size) return false;
    }
  }
  return true;
}

// The bytes of the regular files below a folder, links not followed: what
// packing will read of it.
std::uint64_t treeFileBytes(const FsPath& folder) {
  std::uint64_t bytes = 0;
  for (const ListedEntry& entry : listFolder(folder)) {
    const FsPath path = joinFsPath(folder, entry.name);
    if (entry.kind == EntryKind::Folder) {
      bytes += treeFileBytes(path);
    } else if (entry.kind == EntryKind::File) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) bytes += static_cast<std::uint64_t>(info.st_size);
    }
  }
  return bytes;
}

Text joined(const std::vector<Text>& parts) {
  Text all;
  for (const Text& part : parts) all += (all.empty() ? "" : "、") + part;
  return all;
}

// Folders that cannot be packed as they are: one that would become the work
// folder, and any whose lower-cased names meet (one would overwrite the other).
std::vector<Text> clashingFolders(const Text& project, const std::vector<PackedFolder>& folders) {
  std::vector<Text> clashing;
  std::map<Text, std::vector<Text>> byName;
  for (const PackedFolder& folder : folders) {
    if (folder.lowerName == kWorkFolderName) clashing.push_back(joinPath(project, folder.listedName));
    else byName[folder.lowerName].push_back(folder.listedName);
  }
  for (const auto& [lower, names] : byName) {
    // A component archive named description.xml would be overwritten by the description.
    if (names.size() < 2 && lower != "description.xml") continue;
    for (const Text& name : names) clashing.push_back(joinPath(project, name));
  }
  return clashing;
}

// Component archives being written, each on a thread of its own, at most as
// many at once as there are threads to work with.
class ComponentArchives {
 public:
  ComponentArchives(unsigned threads, std::function<void(std::uint64_t bytes)> fileAdded)
      : running_(static_cast<std::ptrdiff_t>(threads)), fileAdded_(std::move(fileAdded)) {}
  ~ComponentArchives() { waitAll(); }

  void start(std::size_t index, const Text& source, const Text& target, WorkPool* pool) {
    if (!pool) {
      if (compressPathOn(source, target, nullptr, fileAdded_) != zipSuccess) failed(index);
      return;
    }
    running_.acquire();
    auto build = [this, index, source, target, pool] {
      if (compressPathOn(source, target, pool, fileAdded_) != zipSuccess) failed(index);
      running_.release();
    };
    try {
      threads_.emplace_back(build);
    } catch (const std::system_error&) {
      build();  // no thread to be had: built here instead
    }
  }

  // The index of the first folder that failed so far, or SIZE_MAX.
  std::size_t firstFailure() {
    std::lock_guard lock(mutex_);
    return firstFailure_;
  }

  std::size_t waitAll() {
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    return firstFailure();
  }

 private:
  void failed(std::size_t index) {
    std::lock_guard lock(mutex_);
    firstFailure_ = std::min(firstFailure_, index);
  }

  std::counting_semaphore<4096> running_;
  const std::function<void(std::uint64_t bytes)> fileAdded_;  // from the threads of the archives
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::size_t firstFailure_ = SIZE_MAX;
};

}  // namespace

void packProject(const Text& packagePath, const AppState& state, const PackContext& context) {
  const Text& project = state.projectFolder;
  // Without a project the work folder would be "/temp".
  if (project.empty()) {
    report(context, "没有可封包的工程！");
    return;
  }
  const Text work = workFolder(project);
  const FsPath fsProject = toFsPath(project);
  const FsPath fsWork = toFsPath(work);
  if (liesInWorkFolder(toFsPath(packagePath), fsProject)) {
    report(context, "不能将主题包保存到工程的temp目录中！");
    return;
  }

  report(context, packagePath);
  auto fail = [&](const Text& what) {
    // What the work folder still holds is of no use; a leftover goes with the next packing.
    (void)removeTree(fsWork);
    report(context, "封包失败：" + what);
  };
  if (!isFolder(fsProject)) return fail(project);

  std::vector<PackedFolder> folders;
  for (const ListedEntry& entry : listFolder(fsProject)) {
    if (entry.kind != EntryKind::Folder) continue;
    const Text listedName = fromFsName(entry.name);
    const Text lower = textLower(listedName);
    if (listedName == kWorkFolderName || isVersionControlFolderName(listedName)) continue;
    if (isResourceFolderName(lower)) folders.push_back({listedName, lower, true});
    else if (isStyleComponentName(listedName)) folders.push_back({listedName, lower, false});
  }
  const std::vector<Text> clashing = clashingFolders(project, folders);
  if (!clashing.empty()) {
    report(context, "封包失败：" + joined(clashing));
    return;
  }

  if (!removeTree(fsWork) || !makeFolder(fsWork)) return fail(work);
  std::uint64_t projectBytes = 0;
  std::vector<std::uint64_t> folderBytes;
  for (const PackedFolder& folder : folders) {
    folderBytes.push_back(treeFileBytes(toFsPath(joinPath(project, folder.listedName))));
    projectBytes += folderBytes.back();
  }
  ProgressCount building(context.progress, projectBytes);
  const unsigned threads = workThreads();
  std::optional<WorkPool> pool;
  if (threads > 1) pool.emplace(threads);
  WorkPool* workers = pool ? &*pool : nullptr;
  {
    // The component archives are built alongside each other and the copies, on
    // threads of their own sharing the pool; the copies stay on this thread,
    // where the context's callback expects them. A failure names the first
    // folder, in listing order, that failed.
    ComponentArchives archives(threads, [&building](std::uint64_t bytes) { building.add(bytes); });
    std::size_t failedAt = folders.size();
    // The archives start the costliest first; the copies, which need no thread
    // of the pool, run once as many archives as can start at once are at work.
    std::vector<std::size_t> order, copies;
    for (std::size_t i : costliestFirst(folderBytes)) (folders[i].resource ? copies : order).push_back(i);
    order.insert(order.begin() + std::min<std::size_t>(order.size(), threads), copies.begin(), copies.end());
    for (std::size_t i : order) {
      if (failedAt < i) continue;  // only a folder listed earlier may still name the failure
      const PackedFolder& folder = folders[i];
      const Text source = joinPath(project, folder.listedName);
      const Text target = joinPath(work, folder.lowerName);
      if (archives.firstFailure() < i) continue;
      if (folder.resource) {
        report(context, "复制" + folder.lowerName);
        bool copied = true;  // the window's copy reports nothing: what arrived tells
        if (context.copyFolder) context.copyFolder(source, target);
        else copied = copyTree(toFsPath(source), toFsPath(target));
        if (!copied || !copiedWhole(toFsPath(source), toFsPath(target))) failedAt = std::min(failedAt, i);
        else building.add(treeFileBytes(toFsPath(target)));
      } else {
        report(context, "压缩" + folder.lowerName);
        // Lower-cased names are unique here, so the archive goes straight to its name.
        archives.start(i, source, target, workers);
      }
    }
    failedAt = std::min(failedAt, archives.waitAll());
    if (failedAt < folders.size()) return fail(joinPath(project, folders[failedAt].listedName));
  }
  building.finish();

  // A link in its place may point anywhere: only the project's own file is packed.
  const FsPath description = descriptionFsPath(fsProject);
  if (isFile(description) && !copyFile(description, descriptionFsPath(fsWork)))
    return fail(descriptionPath(project));
  report(context, "压缩主题包");
  ProgressCount writing(context.progress, treeFileBytes(fsWork));
  if (compressPathOn(work, packagePath, workers, [&](std::uint64_t bytes) { writing.add(bytes); }) != zipSuccess)
    return fail(packagePath);
  writing.finish();
  // The package is complete; a work folder that would not go is removed by the next packing.
  (void)removeTree(fsWork);
  report(context, "封包完成");
}

}  // namespace quillora
