#include "package/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <set>
#include <string>

#include "package/extract_tool.h"
#include "package/package_layout.h"
#include "package/progress_count.h"
#include "package/project_install.h"
#include "project/encoding.h"
#include "project/file_descriptor.h"
#include "project/file_system.h"
#include "project/files.h"
#include "project/folder_lock.h"
#include "project/paths.h"
#include "project/project_files.h"
#include "zip/zip_pool.h"
#include "zip/zip_reader.h"
#include "zip/zip_signature.h"
#include "zip/zip_writer.h"

namespace quillora {

namespace {

const Text kInvalidName = "主题包文件名无效！"_text;
const Text kDeclined = "用户取消"_text;
const Text kCancelled = "已取消"_text;
const Text kNoDescription = "未找到description.xml，非法的mtz文件！"_text;
const Text kCannotInstall = "无法创建工程目录！"_text;
const Text kNoRoom = "磁盘空间不足，解包失败！"_text;
const Text kBadComponent = "组件名无效，非法的mtz文件："_text;
const Text kCannotMakeFolder = "无法创建目录："_text;
const Text kFailed = "解包失败："_text;
const Text kToolFailed = "解压工具无法解出"_text;

const FsPath kStagingPrefix(".unpacking");
const FsPath kSetAsidePrefix(".replaced-");

// More would be a package made to keep the tool busy.
constexpr int kToolRunLimit = 64;

void report(const UnpackContext& context, const Text& status) {
  if (context.setStatus) context.setStatus(status);
}

bool cancelled(const UnpackContext& context) { return context.cancelRequested && context.cancelRequested(); }

// base + suffix, or base + a number + suffix, whichever names nothing in the
// folder yet; empty when none is free.
FsPath freeName(const FsPath& folder, const FsPath& base, const FsPath& suffix) {
  for (int n = 0; n < 10000; ++n) {
    FsPath name = base + (n == 0 ? FsPath() : FsPath(std::to_string(n))) + suffix;
    if (!entryExists(folder / name)) return name;
  }
  return FsPath();
}

// Why an archive did not come out whole: the entry (below the component, for
// a component's own entries) and the reason, as the status names them.
struct Failure {
  UnpackOutcome outcome = UnpackOutcome::EntryFailed;
  Text entry;
  Text reason;
};
using Ended = std::optional<Failure>;  // nothing: the archive came out whole

Text within(const Text& component, const Text& entry) {
  if (component.empty()) return entry;
  return entry.empty() ? component : component + "/" + entry;
}

struct ToolBudget {
  std::atomic<int> runsLeft = kToolRunLimit;  // component archives are expanded side by side
};

void emptyFolder(const FsPath& folder) {
  for (const ListedEntry& entry : listFolder(folder)) removeTree(folder / entry.name);
}

// Component archives that the package's extraction handed over in memory and
// that were expanded then, each into the folder made in its file's place, by
// name with how the expansion ended.
struct HandedOver {
  RootArchiveHandover options;
  std::mutex mutex;
  std::map<FsPath, Ended> ended;
  // Threads beyond their own that the expansions may take, all together.
  std::atomic<unsigned> extraThreads = 0;
  WorkPool* pool = nullptr;  // where they come from
};

// About this much of an archive keeps one more thread busy expanding it.
constexpr std::uint64_t kBytesPerExpandingThread = 2u << 20;

// How the reader's end reads for the unpack, where the tool is not to take over.
Ended endedAs(const ExtractOutcome& outcome, const Text& component) {
  switch (outcome.end) {
    case ExtractEnd::Done: return std::nullopt;
    case ExtractEnd::Cancelled: return Failure{UnpackOutcome::Cancelled, {}, {}};
    case ExtractEnd::NoRoom: return Failure{UnpackOutcome::NoRoom, within(component, outcome.entry), {}};
    default: return Failure{UnpackOutcome::EntryFailed, within(component, outcome.entry), extractEndReason(outcome.end)};
  }
}

// The built-in reader first; the tool only for what that reader does not
// handle, never after it refused something for safety. `component` is empty
// for the package itself.
Ended extractWithFallback(const FsPath& archive, const FsPath& folder, const Text& component,
                          const UnpackContext& context, ToolBudget& budget, ExtractOptions options,
                          HandedOver* handed = nullptr) {
  options.cancelRequested = context.cancelRequested;
  if (handed) options.handover = &handed->options;
  const ExtractOutcome outcome = extractArchiveWith(archive, folder, options);
  if (!toolMayTakeOver(outcome.end)) return endedAs(outcome, component);
  if (budget.runsLeft.fetch_sub(1) <= 0)
    return Failure{UnpackOutcome::EntryFailed, within(component, outcome.entry),
                   "需要解压工具的组件超过"_text + std::to_string(kToolRunLimit) + "个"_text};
  if (cancelled(context)) return Failure{UnpackOutcome::Cancelled, {}, {}};
  // The tool starts from an empty folder, so no name is left in two readings.
  emptyFolder(folder);
  if (handed) handed->ended.clear();
  switch (extractWithTool(archive, folder, context.programFolder)) {
    case ToolEnd::Done: return std::nullopt;
    case ToolEnd::NoRoom: return Failure{UnpackOutcome::NoRoom, component, {}};
    case ToolEnd::Failed: break;
  }
  return Failure{UnpackOutcome::EntryFailed, within(component, outcome.entry), kToolFailed};
}

// Expands a component archive handed over in memory into the folder made for
// it, on the extraction thread that read it. What this reader cannot read is
// declined: it is then written as a file and takes the file path to the tool.
bool expandHandedOver(HandedOver& handed, const UnpackContext& context, const FsPath& staging, const FsPath& name,
                      const std::vector<std::uint8_t>& bytes) {
  // A large component late in the package would otherwise be expanded on its
  // one thread while the others have run out of work.
  const unsigned wanted = static_cast<unsigned>(bytes.size() / kBytesPerExpandingThread);
  unsigned extra = handed.extraThreads.load();
  while (extra > 0 && !handed.extraThreads.compare_exchange_weak(extra, extra - std::min(extra, wanted))) {
  }
  extra = std::min(extra, wanted);
  const Text component = fromFsName(name);
  const FsPath target = staging / name;
  ExtractOptions options;
  options.threads = 1 + extra;
  options.pool = handed.pool;
  options.cancelRequested = context.cancelRequested;
  options.inMemory = std::span<const std::uint8_t>(bytes);
  const ExtractOutcome outcome = extractArchiveWith(name, target, options);
  handed.extraThreads += extra;
  // What packing would not zip back stays an archive file: declined, it is written as one.
  if (toolMayTakeOver(outcome.end) || (outcome.end == ExtractEnd::Done && !packsAsComponent(staging, name))) {
    emptyFolder(target);
    return false;
  }
  std::lock_guard lock(handed.mutex);
  handed.ended[name] = endedAs(outcome, component);
  return true;
}

// Every root file that is a ZIP archive becomes a folder of its name holding
// the archive's entries. Only the files listed before the first expansion are
// visited, so nothing this step makes is expanded again. The archives are
// expanded side by side, each on its share of the threads; the statuses still
// come in listing order, from this thread. An archive handed over in memory is
// listed as its folder, where its file would have been, and already expanded.
// The first root file in listing order that did not come out whole ends it.
Ended expandComponentArchives(const FsPath& fsFolder, const UnpackContext& context, ToolBudget& budget,
                              const HandedOver& handed, WorkPool* pool) {
  struct Root {
    Text name;
    FsPath fsName;
    bool archive;
    std::optional<Ended> expanded;  // handed over and expanded already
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
    const bool archive = startsWithLocalHeader(fsFolder / entry.name);
    roots.push_back({name, entry.name, archive, std::nullopt});
    archives += archive ? 1 : 0;
  }
  const unsigned threads = pool ? workThreads() : 1;
  const unsigned alongside = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, archives)));
  const unsigned share = std::max(1u, threads / alongside);
  std::atomic<bool> stop = false;
  std::vector<Ended> ends(roots.size());
  // Each root file is counted once its turn ends, however it ends.
  ProgressCount expanded(context.progress, static_cast<std::uint64_t>(roots.size()));
  WorkGroup expansions;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const Root& root = roots[i];
    if (stop) break;
    if (cancelled(context)) {
      ends[i] = Failure{UnpackOutcome::Cancelled, {}, {}};
      break;
    }
    report(context, "解压缩"_text + root.name);
    if (root.expanded) {
      ends[i] = *root.expanded;
      if (ends[i]) stop = true;
      expanded.add(1);
      continue;
    }
    if (!root.archive) {
      expanded.add(1);
      continue;
    }
    // A root file may already carry the usual temporary name; it is never overwritten.
    FsPath temporary = freeName(fsFolder, root.fsName + "tmp", FsPath(".zip"));
    if (temporary.empty() || !renameEntry(fsFolder / root.fsName, fsFolder / temporary) ||
        !makeFolder(fsFolder / root.fsName)) {
      ends[i] = Failure{UnpackOutcome::EntryFailed, root.name, extractEndReason(ExtractEnd::CannotWrite)};
      break;
    }
    const FsPath archive = fsFolder / temporary;
    const FsPath target = fsFolder / root.fsName;
    auto expand = [&, i, archive, target, temporary, fsName = root.fsName] {
      ExtractOptions options;
      options.threads = share;
      options.pool = pool;
      ends[i] = extractWithFallback(archive, target, roots[i].name, context, budget, options);
      if (ends[i]) stop = true;
      // What packing would not zip back stays the archive it was.
      if (!ends[i] && !packsAsComponent(fsFolder, fsName) && removeTree(fsFolder / fsName))
        renameEntry(fsFolder / temporary, fsFolder / fsName);
      else
        removeFile(fsFolder / temporary);
      expanded.add(1);
    };
    if (alongside == 1) {
      expand();
      continue;
    }
    // The next one's status shows once it is about to start.
    pool->waitFor(expansions, alongside - 1);
    pool->submit(expansions, [expand] {
      expand();
      return true;
    });
  }
  if (pool) pool->wait(expansions);
  for (const Ended& end : ends)
    if (end) return end;
  expanded.finish();
  return std::nullopt;
}

// A root folder or component archive that would merge with another once names
// are lower-cased as packing does:
// its name as listed, or nothing when every name is sound.
std::optional<Text> clashingComponent(const FsPath& fsFolder) {
  std::set<Text> seen;
  for (const ListedEntry& entry : listFolder(fsFolder)) {
    const Text name = fromFsName(entry.name);
    const bool component = entry.kind == EntryKind::Folder ||
                           (entry.kind == EntryKind::File && startsWithLocalHeader(fsFolder / entry.name));
    if (!component) continue;
    const Text lower = textLower(name);
    if (!seen.insert(lower).second) return name;
  }
  return std::nullopt;
}

// With the themes folder's lock held.
void removeLeftoversLocked(int themes, const FsPath& fsThemes) {
  for (const ListedEntry& entry : listFolder(fsThemes)) {
    const FsPath path = fsThemes / entry.name;
    const std::string& name = entry.name.bytes();
    if (entry.kind == EntryKind::Folder && name.starts_with(kStagingPrefix.bytes())) {
      // The tool may have left it without owner permissions; it must open to be locked.
      struct stat info {};
      if (::fstatat(themes, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(themes, entry.name.c_str(), (info.st_mode & 07777) | S_IRWXU, 0);
      if (UniqueFd held = lockFolderAt(themes, entry.name)) removeTree(path);  // in use by a running unpack otherwise
    } else if (name.starts_with(kSetAsidePrefix.bytes()) && name.size() > kSetAsidePrefix.bytes().size()) {
      // An unpack ended between setting the old project aside and putting the new
      // one in place: where no project took its place, the old one goes back.
      const FsPath project = fsThemes / FsPath(name.substr(kSetAsidePrefix.bytes().size()));
      if (!entryExists(project)) renameEntry(path, project);
      else removeTree(path);
    }
  }
}

}  // namespace

Text projectNameOf(const Text& packagePath) {
  int slash = textFindLast(packagePath, "/");
  if (slash < 0) slash = 0;
  int dot = textFindLast(packagePath, ".");
  if (dot <= slash) return Text();
  return textMid(packagePath, slash + 1, dot - slash - 1);
}

Text themesFolder(const Text& programFolder) { return joinPath(programFolder, "themes"); }

void removeUnpackLeftovers(const Text& themes) {
  const FsPath fsThemes = toFsPath(themes);
  UniqueFd folder(::open(fsThemes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return;
  ThemesLock lock(folder.get());
  removeLeftoversLocked(folder.get(), fsThemes);
}

UnpackResult unpackPackageResult(const Text& packagePath, AppState& state, const UnpackContext& context) {
  auto end = [&](UnpackOutcome outcome, const Text& message, const Text& concerns = Text()) {
    report(context, message);
    return UnpackResult{outcome, message, concerns};
  };
  const Text name = projectNameOf(packagePath);
  // These names would make the themes folder, or the folder above it, the
  // project, or give it the name of a folder that clean-up removes.
  const FsPath fsName = toFsPath(name);
  if (name.empty() || name == "." || name == ".." || fsName.bytes().starts_with(kStagingPrefix.bytes()) ||
      fsName.bytes().starts_with(kSetAsidePrefix.bytes()))
    return end(UnpackOutcome::InvalidName, kInvalidName, packagePath);

  const Text themes = context.themesFolder.empty() ? themesFolder(context.programFolder) : context.themesFolder;
  const Text project = joinPath(themes, name);
  const FsPath fsThemes = toFsPath(themes);
  const FsPath fsProject = toFsPath(project);
  const Text question = name + "工程已经存在，是否替换原有工程？"_text;
  auto ask = [&] { return context.askReplace && context.askReplace(question); };

  // Something in the project's place that is not a folder is replaced only on Yes too.
  bool agreed = false;
  if (entryExists(descriptionFsPath(fsProject)) || (entryExists(fsProject) && !isFolder(fsProject))) {
    if (!ask()) return end(UnpackOutcome::Declined, kDeclined);
    agreed = true;
  }

  report(context, "创建目录..."_text);
  const UniqueFd themesFd = openThemesFolder(fsThemes);
  if (!themesFd) return end(UnpackOutcome::CannotMakeFolder, kCannotMakeFolder + themes, themes);
  // The package is checked and expanded in a hidden folder beside the project,
  // so an invalid package never costs the project, or a reused folder, anything.
  std::optional<StagingFolder> stagingFolder;
  {
    ThemesLock lock(themesFd.get());
    removeLeftoversLocked(themesFd.get(), fsThemes);
    stagingFolder = makeStagingFolder(themesFd.get(), kStagingPrefix);
  }
  if (!stagingFolder) return end(UnpackOutcome::CannotMakeFolder, kCannotMakeFolder + themes, themes);
  const FsPath fsStaging = fsThemes / stagingFolder->name;
  auto fail = [&](UnpackOutcome outcome, const Text& message, const Text& concerns = Text()) {
    removeTree(fsStaging);
    return end(outcome, message, concerns);
  };
  auto failWith = [&](const Failure& failure) {
    switch (failure.outcome) {
      case UnpackOutcome::Cancelled: return fail(failure.outcome, kCancelled);
      case UnpackOutcome::NoRoom: return fail(failure.outcome, kNoRoom, failure.entry);
      default: break;
    }
    const Text entry = failure.entry.empty() ? name + ".mtz" : failure.entry;
    return fail(failure.outcome, kFailed + entry + "："_text + failure.reason, entry);
  };
  if (cancelled(context)) return fail(UnpackOutcome::Cancelled, kCancelled);

  report(context, "正在解压"_text + textRight(packagePath, textLength(packagePath) - textFindLast(packagePath, "/")));
  ToolBudget budget;
  // Every thread of the unpack comes from this pool, the package's extraction and
  // the component archives' expansions alike.
  std::optional<WorkPool> pool;
  if (workThreads() > 1) pool.emplace(workThreads());
  WorkPool* const workers = pool ? &*pool : nullptr;
  // Component archives small enough are expanded straight from the package's
  // extraction, never written as files; description.xml stays a file whatever it holds.
  HandedOver handed;
  handed.extraThreads = workThreads() - 1;
  handed.pool = workers;
  handed.options.mayTake = [](const FsPath& root) { return root != kDescriptionFileName; };
  handed.options.take = [&handed, &context, &fsStaging](const FsPath& root, const std::vector<std::uint8_t>& bytes) {
    return expandHandedOver(handed, context, fsStaging, root, bytes);
  };
  {
    // Counted as the built-in reader writes the entries (from its threads, one
    // call at a time); where the tool takes over, the count ends when it is done.
    std::uint64_t done = 0, total = 0;
    ExtractOptions options;
    options.pool = workers;
    if (context.progress)
      options.entryDone = [&](std::uint64_t entriesDone, std::uint64_t entriesInAll) {
        done = entriesDone;
        total = entriesInAll;
        context.progress(done, total);
      };
    if (Ended failure =
            extractWithFallback(toFsPath(packagePath), fsStaging, Text(), context, budget, options, &handed)) {
      // A file that is no package at all is told as such, not as a damaged entry.
      if (failure->outcome == UnpackOutcome::EntryFailed && !isFile(descriptionFsPath(fsStaging)) &&
          failure->reason == kToolFailed)
        return fail(UnpackOutcome::NoDescription, kNoDescription);
      return failWith(*failure);
    }
    if (context.progress && done != total) context.progress(total, total);
  }
  if (!isFile(descriptionFsPath(fsStaging))) return fail(UnpackOutcome::NoDescription, kNoDescription);
  if (std::optional<Text> clash = clashingComponent(fsStaging))
    return fail(UnpackOutcome::BadComponent, kBadComponent + *clash, *clash);
  if (Ended failure = expandComponentArchives(fsStaging, context, budget, handed, workers)) return failWith(*failure);
  // A description.xml that was itself an archive is now a folder: no package.
  if (!isFile(descriptionFsPath(fsStaging))) return fail(UnpackOutcome::NoDescription, kNoDescription);
  if (cancelled(context)) return fail(UnpackOutcome::Cancelled, kCancelled);

  // Whether to replace and the install are one step: another unpack of the
  // same name may have installed meanwhile.
  {
    ThemesLock lock(themesFd.get());
    const ProjectPlace place = projectPlace(themesFd.get(), fsName);
    if ((place == ProjectPlace::Project || place == ProjectPlace::Other) && !agreed && !ask())
      return fail(UnpackOutcome::Declined, kDeclined);
    if (!installProject(themesFd.get(), *stagingFolder, fsName, place))
      return fail(UnpackOutcome::CannotInstall, kCannotInstall, project);
    // What was replaced, or what a reused folder kept of its own, stands at the staging name.
    removeTree(fsStaging);
  }

  state.projectFolder = project;
  state.projectName = name;
  return UnpackResult{UnpackOutcome::Installed, Text(), project};
}

int unpackPackage(const Text& packagePath, AppState& state, const UnpackContext& context) {
  return unpackPackageResult(packagePath, state, context).installed() ? 1 : 0;
}

}  // namespace quillora
