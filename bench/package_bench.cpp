// Unpacking and packing a whole theme, ours against the same work done with
// Info-ZIP: unzip of the package and of each component archive, and zip -r -8 of
// each component and of the package. Each side runs in processes of its own so
// that peak memory is measured per side. Run by bench/package.sh.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "project/files.h"
#include "styles/component_rule.h"

namespace fs = std::filesystem;
using namespace quillora;

namespace {

struct Measure {
  double seconds = 0;
  long peakKb = 0;
};

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs the function in a child process; the child's own peak memory counts.
long inChild(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "a step failed\n");
  return usage.ru_maxrss;
}

long runTool(const std::vector<std::string>& argv, const fs::path& folder = fs::path()) {
  return inChild([&] {
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  });
}

bool isZip(const fs::path& file) {
  const ByteBlock start = readFileStart(file.string(), 4);
  return start.size() == 4 && start[0] == 'P' && start[1] == 'K' && start[2] == 3 && start[3] == 4;
}

Measure oursUnpack(const fs::path& package, const fs::path& program, unsigned threads) {
  fs::remove_all(program / "themes");
  const auto start = Clock::now();
  const long peak = inChild([&] {
    setenv("QUILLORA_THREADS", std::to_string(threads).c_str(), 1);
    AppState state;
    UnpackContext context;
    context.programFolder = program.string();
    if (unpackPackage(package.string(), state, context) != 1) _exit(1);
  });
  return {since(start), peak};
}

Measure infoZipUnpack(const fs::path& package, const fs::path& target) {
  fs::remove_all(target);
  fs::create_directories(target);
  Measure m;
  const auto start = Clock::now();
  m.peakKb = runTool({"/usr/bin/unzip", "-qq", "-o", package.string(), "-d", target.string()});
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(target))
    if (entry.is_regular_file()) files.push_back(entry.path());
  for (const fs::path& file : files) {
    if (!isZip(file)) continue;
    const fs::path temporary = file.string() + "tmp.zip";
    fs::rename(file, temporary);
    fs::create_directory(file);
    m.peakKb = std::max(m.peakKb, runTool({"/usr/bin/unzip", "-qq", "-o", temporary.string(), "-d", file.string()}));
    fs::remove(temporary);
  }
  m.seconds = since(start);
  return m;
}

Measure oursPack(const fs::path& project, const fs::path& package, unsigned threads) {
  fs::remove(package);
  const auto start = Clock::now();
  const long peak = inChild([&] {
    setenv("QUILLORA_THREADS", std::to_string(threads).c_str(), 1);
    AppState state;
    state.projectFolder = project.string();
    packProject(package.string(), state, PackContext{});
  });
  return {since(start), peak};
}

// The same pipeline with a given archiver: `zip -r -8` or 7-Zip's `7z a -tzip -mx=7`.
std::vector<std::string> zipCommand(bool sevenZip, const fs::path& archive) {
  if (sevenZip) return {"/usr/bin/7z", "a", "-tzip", "-mx=7", "-bd", "-bso0", "-bsp0", archive.string(), "."};
  return {"/usr/bin/zip", "-r", "-8", "-q", archive.string(), "."};
}

Measure peerPack(const fs::path& project, const fs::path& work, const fs::path& package, bool sevenZip) {
  fs::remove(package);
  fs::remove_all(work);
  Measure m;
  const auto start = Clock::now();
  fs::create_directories(work);
  for (const auto& entry : fs::directory_iterator(project)) {
    if (!entry.is_directory() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    const std::string lower = textLower(name);
    if (isResourceFolderName(lower)) {
      m.peakKb = std::max(m.peakKb, runTool({"/bin/cp", "-r", entry.path().string(), (work / lower).string()}));
    } else if (isStyleComponentName(name)) {
      const fs::path archive = work / (lower + ".zip");
      m.peakKb = std::max(m.peakKb, runTool(zipCommand(sevenZip, archive), entry.path()));
      fs::rename(archive, work / lower);
    }
  }
  fs::copy_file(project / "description.xml", work / "description.xml");
  const fs::path archive = package.string() + ".zip";
  m.peakKb = std::max(m.peakKb, runTool(zipCommand(sevenZip, archive), work));
  fs::rename(archive, package);
  fs::remove_all(work);
  m.seconds = since(start);
  return m;
}

// Best time and highest peak of a few runs, against page-cache noise.
Measure best(int runs, const std::function<Measure()>& run) {
  Measure result{1e9, 0};
  for (int i = 0; i < runs; ++i) {
    const Measure m = run();
    result.seconds = std::min(result.seconds, m.seconds);
    result.peakKb = std::max(result.peakKb, m.peakKb);
  }
  return result;
}

double megabytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

std::uintmax_t treeBytes(const fs::path& root, int* files) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) {
      total += entry.file_size();
      ++*files;
    }
  return total;
}

bool sameTree(const fs::path& a, const fs::path& b) {
  std::vector<std::string> left, right;
  for (const auto& e : fs::recursive_directory_iterator(a)) left.push_back(fs::relative(e.path(), a).string());
  for (const auto& e : fs::recursive_directory_iterator(b)) right.push_back(fs::relative(e.path(), b).string());
  std::sort(left.begin(), left.end());
  std::sort(right.begin(), right.end());
  return left == right;
}

void row(const std::string& what, const Measure& ours, const std::string& peer, const Measure& theirs) {
  std::printf("| %-22s | %8.3f | %-28s | %8.3f | %5.2f | %12.1f | %12.1f |\n", what.c_str(), ours.seconds, peer.c_str(),
              theirs.seconds, ours.seconds / theirs.seconds, ours.peakKb / 1024.0, theirs.peakKb / 1024.0);
  // The line bench/run gathers into its table.
  std::fprintf(stderr, "ROW|%s, a 100 MB theme of 40 components|%.4f|%s|%.4f|%ld|%ld\n", what.c_str(), ours.seconds,
               peer.c_str(), theirs.seconds, static_cast<long>(ours.peakKb), static_cast<long>(theirs.peakKb));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORK_FOLDER PROJECT_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path work = argv[1];
  const fs::path project = argv[2];
  const int runs = 3;
  int files = 0;
  const std::uintmax_t bytes = treeBytes(project, &files);
  int components = 0;
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.is_directory() && isStyleComponentName(entry.path().filename().string())) ++components;

  const fs::path ourPackage = work / "ours" / "Bench.mtz";
  const fs::path peerPackage = work / "infozip" / "Bench.mtz";
  fs::create_directories(ourPackage.parent_path());
  fs::create_directories(peerPackage.parent_path());
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<unsigned> counts = {1};
  if (cores > 4) counts.push_back(4);
  if (cores > 1) counts.push_back(cores);
  auto label = [](const char* step, unsigned n) {
    return std::string(step) + ", " + std::to_string(n) + (n == 1 ? " thread" : " threads");
  };
  // UNPACK_ONLY=1 leaves packing out but for the one package the unpacks read.
  const bool unpackOnly = std::getenv("UNPACK_ONLY") && std::string(std::getenv("UNPACK_ONLY")) == "1";
  const bool have7z = access("/usr/bin/7z", X_OK) == 0;
  std::vector<Measure> packOurs;
  if (!unpackOnly)
    for (unsigned n : counts) packOurs.push_back(best(runs, [&] { return oursPack(project, ourPackage, n); }));
  const Measure packPeer =
      best(unpackOnly ? 1 : runs, [&] { return peerPack(project, work / "infozip-work", peerPackage, false); });
  const fs::path sevenPackage = work / "7z" / "Bench.mtz";
  fs::create_directories(sevenPackage.parent_path());
  Measure packSeven;
  if (have7z && !unpackOnly)
    packSeven = best(runs, [&] { return peerPack(project, work / "7z-work", sevenPackage, true); });

  // All unpack the same package, the one Info-ZIP wrote.
  const fs::path program = work / "program";
  fs::create_directories(program);
  if (!fs::exists(fs::symlink_status(program / "unzip"))) fs::create_symlink("/usr/bin/unzip", program / "unzip");
  std::vector<Measure> unpackOurs;
  for (unsigned n : counts) unpackOurs.push_back(best(runs, [&] { return oursUnpack(peerPackage, program, n); }));
  const Measure unpackPeer = best(runs, [&] { return infoZipUnpack(peerPackage, work / "infozip-unpacked"); });
  const bool same = sameTree(program / "themes" / "Bench", work / "infozip-unpacked");

  std::printf("theme: %.1f MB in %d files, %d components; best of %d runs\n", megabytes(bytes), files, components,
              runs);
  if (!unpackOnly)
    std::printf("packages: ours %.1f MB, Info-ZIP %.1f MB\n", megabytes(fs::file_size(ourPackage)),
                megabytes(fs::file_size(peerPackage)));
  if (!have7z) std::printf("7z is missing (Debian p7zip-full, from scripts/install-deps --tests): its row is left out\n");
  std::printf("\n| step | ours (s) | peer | peer (s) | ratio | ours peak MB | peer peak MB |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (std::size_t i = 0; i < counts.size(); ++i)
    row(label("unpack", counts[i]), unpackOurs[i], "Info-ZIP unzip pipeline", unpackPeer);
  for (std::size_t i = 0; i < packOurs.size(); ++i) {
    row(label("pack", counts[i]), packOurs[i], "Info-ZIP zip -r -8 pipeline", packPeer);
    if (have7z) row(label("pack", counts[i]), packOurs[i], "7-Zip -tzip -mx=7 pipeline", packSeven);
  }
  std::printf("\nratio = ours / peer (below 1 is faster); unpacked trees %s\n", same ? "identical" : "DIFFER");
  return same ? 0 : 1;
}
