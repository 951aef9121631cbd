#include "package/unpack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>
#include <set>
#include <string>

#include "app/startup.h"
#include "package/extract_tool.h"
#include "package/package_layout.h"
#include "package/progress_count.h"
#include "package/zip_pool.h"
#include "package/zip_reader.h"
#include "package/zip_writer.h"
#include "project/file_system.h"
#include "project/file_descriptor.h"
#include "project/files.h"
#include "project/paths.h"
#include "project/project_files.h"

namespace quillora {

namespace {

const Text kInvalidName = "主题包文件名无效！";
const Text kCancelled = "用户取消";
const Text kNoDescription = "未找到description.xml，非法的mtz文件！";
const Text kCannotInstall = "无法创建工程目录！";
const Text kNoRoom = "磁盘空间不足，解包失败！";
const Text kBadComponent = "组件名无效，非法的mtz文件：";

const FsPath kStagingPrefix = ".unpacking";
const FsPath kSetAsidePrefix = ".replaced-";

// More would be a package made to keep the tool busy.
constexpr int kToolRunLimit = 64;

void report(const UnpackContext& context, const Text& status) {
  if (context.setStatus) context.setStatus(status);
}


// base + suffix, or base + a number + suffix, whichever names nothing in the
// folder yet and is not `avoid`; empty when none is free.
FsPath freeName(const FsPath& folder, const FsPath& base, const FsPath& suffix, const FsPath& avoid = FsPath()) {
  for (int n = 0; n < 10000; ++n) {
    FsPath name = base + (n == 0 ? FsPath() : std::to_string(n)) + suffix;
    if (name != avoid && !entryExists(joinFsPath(folder, name))) return name;
  }
  return FsPath();
}

enum class Extraction { Done, NoRoom };

struct ToolBudget {
  std::atomic<int> runsLeft = kToolRunLimit;  // component archives are expanded side by side
};

void emptyFolder(const FsPath& folder) {
  for (const ListedEntry& entry : listFolder(folder)) removeTree(joinFsPath(folder, entry.name));
}

// Component archives that the package's extraction handed over in memory and
// that were expanded then, each into the folder made in its file's place, by
// name with how the expansion ended.
struct HandedOver {
  RootArchiveHandover options;
  std::mutex mutex;
  std::map<FsPath, Extraction> ended;
  // Threads beyond their own that the expansions may take, all together.
  std::atomic<unsigned> extraThreads = 0;
};

// About this much of an archive keeps one more thread busy expanding it.
constexpr std::uint64_t kBytesPerExpandingThread = 2u << 20;

// The built-in reader first; the tool only for what that reader does not
// handle, never after it refused something for safety.
Extraction extractWithFallback(const Text& archive, const Text& folder, const Text& programFolder, ToolBudget& budget,
                               unsigned threads, const ProgressCallback& progress = {}, HandedOver* handed = nullptr) {
  const ExtractOutcome outcome = handed ? extractArchiveHandingOver(archive, folder, threads, progress, handed->options)
                                        : extractArchiveExplainedOn(archive, folder, threads, progress);
  if (outcome.end == ExtractEnd::NoRoom) return Extraction::NoRoom;
  if (!toolMayTakeOver(outcome.end) || budget.runsLeft.fetch_sub(1) <= 0) return Extraction::Done;
  // The tool starts from an empty folder, so no name is left in two readings.
  emptyFolder(toFsPath(folder));
  if (handed) handed->ended.clear();
  return extractWithTool(archive, folder, programFolder) ? Extraction::Done : Extraction::NoRoom;
}

// Expands a component archive handed over in memory into the folder made for
// it, on the extraction thread that read it. What this reader cannot read is
// declined: it is then written as a file and takes the file path to the tool.
bool expandHandedOver(HandedOver& handed, const Text& staging, const FsPath& name,
                      const std::vector<std::uint8_t>& bytes) {
  // A large component late in the package would otherwise be expanded on its
  // one thread while the others have run out of work.
  const unsigned wanted = static_cast<unsigned>(bytes.size() / kBytesPerExpandingThread);
  unsigned extra = handed.extraThreads.load();
  while (extra > 0 && !handed.extraThreads.compare_exchange_weak(extra, extra - std::min(extra, wanted))) {
  }
  extra = std::min(extra, wanted);
  const Text target = joinPath(staging, fromFsName(name));
  const ExtractOutcome outcome = extractArchiveExplainedFrom(bytes.data(), bytes.size(), target, 1 + extra);
  handed.extraThreads += extra;
  // What packing would not zip back stays an archive file: declined, it is written as one.
  if (toolMayTakeOver(outcome.end) || (outcome.end == ExtractEnd::Done && !packsAsComponent(toFsPath(staging), name))) {
    emptyFolder(toFsPath(target));
    return false;
  }
  std::lock_guard lock(handed.mutex);
  handed.ended[name] = outcome.end == ExtractEnd::NoRoom ? Extraction::NoRoom : Extraction::Done;
  return true;
}

bool startsWithLocalHeader(const Text& file) {
  ByteBlock start = readFileStart(file, 4);
  return start.size() == 4 && start[0] == 0x50 && start[1] == 0x4B && start[2] == 0x03 && start[3] == 0x04;
}

// Every root file that is a ZIP archive becomes a folder of its name holding
// the archive's entries. Only the files listed before the first expansion are
// visited, so nothing this step makes is expanded again. The archives are
// expanded side by side, each on its share of the threads; the statuses still
// come in listing order, from this thread. An archive handed over in memory is
// listed as its folder, where its file would have been, and already expanded.
Extraction expandComponentArchives(const Text& folder, const UnpackContext& context, ToolBudget& budget,
                                   const HandedOver& handed) {
  const FsPath fsFolder = toFsPath(folder);
  struct Root {
    Text name;
    FsPath fsName;
    bool archive;
    std::optional<Extraction> expanded;  // handed over and expanded already
  };
  std::vector<Root> roots;
  std::size_t archives = 0;
  for (const ListedEntry& entry : listFolder(fsFolder)) {
    const Text name = fromFsName(entry.name);
    if (entry.kind == EntryKind::Folder) {
      const auto found = handed.ended.find(entry.name);
      if (found != handed.ended.end()) roots.push_back({name, entry.name, true, found->second});
      continue;
    }
    if (entry.kind != EntryKind::File) continue;
    const bool archive = startsWithLocalHeader(joinPath(folder, name));
    roots.push_back({name, entry.name, archive, std::nullopt});
    archives += archive ? 1 : 0;
  }
  const unsigned threads = workThreads();
  const unsigned alongside = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, archives)));
  const unsigned share = std::max(1u, threads / alongside);
  std::counting_semaphore<1024> running(static_cast<std::ptrdiff_t>(std::min(alongside, 1024u)));
  std::atomic<bool> noRoom = false;
  // Each root file is counted once its turn ends, however it ends.
  ProgressCount expanded(context.progress, static_cast<std::uint64_t>(roots.size()));
  std::vector<std::thread> expansions;
  for (const Root& root : roots) {
    if (noRoom) break;
    report(context, "解压缩" + root.name);
    if (root.expanded) {
      if (*root.expanded == Extraction::NoRoom) noRoom = true;
      expanded.add(1);
      continue;
    }
    if (!root.archive) {
      expanded.add(1);
      continue;
    }
    // A root file may already carry the usual temporary name; it is never overwritten.
    FsPath temporary = freeName(fsFolder, root.fsName + "tmp", ".zip");
    if (temporary.empty() || !renameEntry(joinFsPath(fsFolder, root.fsName), joinFsPath(fsFolder, temporary))) {
      expanded.add(1);
      continue;
    }
    makeFolder(joinFsPath(fsFolder, root.fsName));
    const Text archive = joinPath(folder, fromFsName(temporary));
    const Text target = joinPath(folder, root.name);
    auto expand = [&, archive, target, temporary, fsName = root.fsName] {
      if (extractWithFallback(archive, target, context.programFolder, budget, share) == Extraction::NoRoom)
        noRoom = true;
      // What packing would not zip back stays the archive it was.
      if (!noRoom && !packsAsComponent(fsFolder, fsName) && removeTree(joinFsPath(fsFolder, fsName)))
        renameEntry(joinFsPath(fsFolder, temporary), joinFsPath(fsFolder, fsName));
      else
        removeFile(joinFsPath(fsFolder, temporary));
      expanded.add(1);
    };
    if (alongside == 1) {
      expand();
      continue;
    }
    running.acquire();
    try {
      expansions.emplace_back([&running, expand] {
        expand();
        running.release();
      });
    } catch (const std::system_error&) {
      expand();  // no thread to be had: expanded here instead
      running.release();
    }
  }
  for (std::thread& t : expansions) t.join();
  if (noRoom) return Extraction::NoRoom;
  expanded.finish();
  return Extraction::Done;
}

// A root folder or component archive that would merge with another once names
// are lower-cased as packing does:
// its name as listed, or nothing when every name is sound.
std::optional<Text> clashingComponent(const Text& folder) {
  const FsPath fsFolder = toFsPath(folder);
  std::set<Text> seen;
  for (const ListedEntry& entry : listFolder(fsFolder)) {
    const Text name = fromFsName(entry.name);
    const bool component = entry.kind == EntryKind::Folder ||
                           (entry.kind == EntryKind::File && startsWithLocalHeader(joinPath(folder, name)));
    if (!component) continue;
    const Text lower = textLower(name);
    if (!seen.insert(lower).second) return name;
  }
  return std::nullopt;
}

// Holds a staging folder for as long as an unpack uses it, so that another
// instance's clean-up leaves it alone.
UniqueFd lockFolder(const FsPath& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return UniqueFd();
  return fd;
}

// Moves the staged entries over a folder that already held something: files
// replace files, folders merge into folders, and a folder found there is never
// replaced by a file, so what the user kept beside the package stays.
void moveEntriesOver(const FsPath& from, const FsPath& to) {
  for (const ListedEntry& entry : listFolder(from)) {
    const FsPath source = joinFsPath(from, entry.name);
    const FsPath target = joinFsPath(to, entry.name);
    if (isFolder(target)) {
      if (entry.kind == EntryKind::Folder) moveEntriesOver(source, target);
      continue;
    }
    if (!renameEntry(source, target) && entryExists(target)) {
      removeTree(target);
      renameEntry(source, target);
    }
  }
}

}  // namespace

void removeUnpackLeftovers(const Text& themes) {
  const FsPath fsThemes = toFsPath(themes);
  for (const ListedEntry& entry : listFolder(fsThemes)) {
    const FsPath path = joinFsPath(fsThemes, entry.name);
    if (entry.kind == EntryKind::Folder && entry.name.rfind(kStagingPrefix, 0) == 0) {
      // The tool may have left it without owner permissions; it must open to be locked.
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.c_str(), (info.st_mode & 07777) | S_IRWXU);
      if (UniqueFd held = lockFolder(path)) removeTree(path);  // in use by a running unpack otherwise
    } else if (entry.name.rfind(kSetAsidePrefix, 0) == 0 && entry.name.size() > kSetAsidePrefix.size()) {
      // An unpack ended between setting the old project aside and putting the new
      // one in place: where no project took its place, the old one goes back.
      const FsPath project = joinFsPath(fsThemes, entry.name.substr(kSetAsidePrefix.size()));
      if (!entryExists(project)) renameEntry(path, project);
      else removeTree(path);
    }
  }
}

Text projectNameOf(const Text& packagePath) {
  int slash = textFindLast(packagePath, "/");
  if (slash < 0) slash = 0;
  int dot = textFindLast(packagePath, ".");
  if (dot <= slash) return Text();
  return textMid(packagePath, slash + 1, dot - slash - 1);
}

int unpackPackage(const Text& packagePath, AppState& state, const UnpackContext& context) {
  const Text name = projectNameOf(packagePath);
  // These names would make the themes folder, or the folder above it, the
  // project, or give it the name of a folder that clean-up removes.
  const FsPath ownName = toFsPath(name);
  if (name.empty() || name == "." || name == ".." || ownName.rfind(kStagingPrefix, 0) == 0 ||
      ownName.rfind(kSetAsidePrefix, 0) == 0) {
    report(context, kInvalidName);
    return 0;
  }

  const Text themes = context.themesFolder.empty() ? themesFolder(context.programFolder) : context.themesFolder;
  const Text project = joinPath(themes, name);
  const FsPath fsThemes = toFsPath(themes);
  const FsPath fsProject = toFsPath(project);
  const FsPath fsName = toFsPath(name);

  // Something in the project's place that is not a folder is replaced only on Yes too.
  const bool replacing = entryExists(descriptionFsPath(fsProject)) ||
                         (entryExists(fsProject) && !isFolder(fsProject));
  if (replacing) {
    const bool yes = context.askReplace && context.askReplace(name + "工程已经存在，是否替换原有工程？");
    if (!yes) {
      report(context, kCancelled);
      return 0;
    }
  }

  report(context, "创建目录...");
  makeFolder(fsThemes);
  removeUnpackLeftovers(themes);
  // The package is checked and expanded in a hidden folder beside the project,
  // so an invalid package never costs the project, or a reused folder, anything.
  const FsPath stagingName = freeName(fsThemes, kStagingPrefix, "", fsName);
  const FsPath fsStaging = joinFsPath(fsThemes, stagingName);
  UniqueFd held;
  if (!stagingName.empty() && makeFolder(fsStaging)) held = lockFolder(fsStaging);
  if (!held) {
    // Nothing can be extracted where nothing can be made: the package is as good as missing.
    if (!stagingName.empty()) removeTree(fsStaging);
    report(context, stagingName.empty() ? kCannotInstall : kNoDescription);
    return 0;
  }
  const Text staging = joinPath(themes, fromFsName(stagingName));
  auto fail = [&](const Text& status) {
    report(context, status);
    removeTree(fsStaging);
    return 0;
  };

  report(context, "正在解压" + textRight(packagePath, textLength(packagePath) - textFindLast(packagePath, "/")));
  ToolBudget budget;
  // Component archives small enough are expanded straight from the package's
  // extraction, never written as files; description.xml stays a file whatever it holds.
  HandedOver handed;
  handed.extraThreads = workThreads() - 1;
  handed.options.mayTake = [](const FsPath& root) { return root != kDescriptionFileName; };
  handed.options.take = [&handed, &staging](const FsPath& root, const std::vector<std::uint8_t>& bytes) {
    return expandHandedOver(handed, staging, root, bytes);
  };
  {
    // Counted as the built-in reader writes the entries (from its threads, one
    // call at a time); where the tool takes over, the count ends when it is done.
    std::uint64_t done = 0, total = 0;
    ProgressCallback entries;
    if (context.progress)
      entries = [&](std::uint64_t entriesDone, std::uint64_t entriesInAll) {
        done = entriesDone;
        total = entriesInAll;
        context.progress(done, total);
      };
    if (extractWithFallback(packagePath, staging, context.programFolder, budget, workThreads(), entries, &handed) ==
        Extraction::NoRoom)
      return fail(kNoRoom);
    if (context.progress && done != total) context.progress(total, total);
  }
  if (!isFile(descriptionFsPath(fsStaging))) return fail(kNoDescription);
  if (std::optional<Text> clash = clashingComponent(staging)) return fail(kBadComponent + *clash);
  if (expandComponentArchives(staging, context, budget, handed) == Extraction::NoRoom) return fail(kNoRoom);
  // A description.xml that was itself an archive is now a folder: no package.
  if (!isFile(descriptionFsPath(fsStaging))) return fail(kNoDescription);

  // The old project is set aside rather than deleted, so a failed move can put
  // it back; its name tells a later clean-up where it belongs.
  FsPath fsSetAside;
  if (replacing) {
    const FsPath setAsideName = kSetAsidePrefix + fsName;
    fsSetAside = joinFsPath(fsThemes, setAsideName);
    removeTree(fsSetAside);
    if (setAsideName.size() > 255 || !renameEntry(fsProject, fsSetAside)) {
      fsSetAside.clear();
      removeTree(fsProject);
    }
  }
  bool installed;
  if (!entryExists(fsProject)) {
    installed = renameEntry(fsStaging, fsProject);
  } else {
    installed = isFolder(fsProject);
    if (installed) moveEntriesOver(fsStaging, fsProject);
  }
  removeTree(fsStaging);

  if (!installed || !isFile(descriptionFsPath(fsProject))) {
    if (!fsSetAside.empty()) {
      removeTree(fsProject);
      renameEntry(fsSetAside, fsProject);
    }
    report(context, kCannotInstall);
    return 0;
  }
  if (!fsSetAside.empty()) removeTree(fsSetAside);

  state.projectFolder = project;
  state.projectName = name;
  return 1;
}

}  // namespace quillora
