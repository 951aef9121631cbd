// Unpacking and packing a whole theme, ours against the same work done with
// Info-ZIP: unzip of the package and of each component archive, and zip -r -8 of
// each component and of the package. Each side runs in processes of its own so
// that peak memory is measured per side. Run by bench/package.sh.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "project/files.h"
#include "styles/component_rule.h"
#include "support/zip_bytes.h"

namespace fs = std::filesystem;
using namespace quillora;

namespace {

// One side's result for one step: wall-clock seconds and the highest resident memory, in the
// kilobytes Linux reports as ru_maxrss. A peak of 0 goes with floors timed inside this process,
// where no child was measured.
struct Measure {
  double seconds = 0;
  long peakKb = 0;
};

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs the function in a child process; the child's own peak memory counts.
long inChild(const std::function<void()>& work) {
  // The child starts with a copy of this process's memory, so the work can read what its lambda
  // captured, but nothing it writes there comes back: results have to be files or the exit status.
  const pid_t child = fork();
  if (child == 0) {
    work();
    // _exit leaves the inherited stdio buffers unflushed, so table rows still waiting in the
    // parent's stdout are not printed a second time.
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child. RUSAGE_CHILDREN would give the largest of the
  // children so far, and a small step after a big one would show the big one's peak.
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "a step failed\n");
  return usage.ru_maxrss;
}

// Runs one program in a child without a shell: argv[0] has to be a full path, as execv does not
// search PATH, and names with spaces need no quoting. An empty folder keeps the current one.
long runTool(const std::vector<std::string>& argv, const fs::path& folder = fs::path()) {
  return inChild([&] {
    // The folder is changed in the child, so the benchmark's own stays put. Relative paths in argv
    // are then resolved from the new folder.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // execv wants a null pointer after the last argument. The others point into the strings of
    // argv, which live until the program is replaced.
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached when execv fails, as it does not return otherwise.
    _exit(127);
  });
}

bool isZip(const fs::path& file) {
  const ByteBlock start = readFileStart(file.string(), 4);
  // The signature of a zip's first local file header. The size test comes first, so a file shorter
  // than four bytes is refused before its bytes are indexed.
  return start.size() == 4 && start[0] == 'P' && start[1] == 'K' && start[2] == 3 && start[3] == 4;
}

Measure oursUnpack(const fs::path& package, const fs::path& program, unsigned threads) {
  // The last run's tree is cleared before the clock starts, so deleting it is not counted, while
  // starting and ending the child is.
  fs::remove_all(program / "themes");
  const auto start = Clock::now();
  const long peak = inChild([&] {
    // Set in the child, the thread count ends with it and does not carry over to the next
    // measurement.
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
  // The names are gathered first because the loop below renames files and makes folders in this
  // same folder, and whether a directory iterator sees such changes is unspecified.
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(target))
    if (entry.is_regular_file()) files.push_back(entry.path());
  for (const fs::path& file : files) {
    if (!isZip(file)) continue;
    // The archive has the name its folder needs, so it is moved aside: foo becomes footmp.zip,
    // then foo is made as a folder.
    const fs::path temporary = file.string() + "tmp.zip";
    fs::rename(file, temporary);
    fs::create_directory(file);
    // One unzip runs at a time, so the pipeline's peak is the largest single one, not their sum.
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
  // The final dot packs the folder the tool runs in, so the caller has to pass that folder to
  // runTool. The -b switches here and -q below keep the tools' messages out of the table on
  // stdout.
  if (sevenZip) return {"/usr/bin/7z", "a", "-tzip", "-mx=7", "-bd", "-bso0", "-bsp0", archive.string(), "."};
  return {"/usr/bin/zip", "-r", "-8", "-q", archive.string(), "."};
}

// Builds the package's contents in work under lower-case names: resource folders are copied,
// component folders become archives, and the result is zipped as a whole. Removing work at the end
// falls inside the timed part; clearing leftovers at the start does not.
Measure peerPack(const fs::path& project, const fs::path& work, const fs::path& package, bool sevenZip) {
  fs::remove(package);
  fs::remove_all(work);
  Measure m;
  const auto start = Clock::now();
  fs::create_directories(work);
  for (const auto& entry : fs::directory_iterator(project)) {
    // is_directory follows links, so a link to a folder needs its own test. Loose files are passed
    // over too; description.xml is copied by name below.
    if (!entry.is_directory() || entry.is_symlink()) continue;
    const std::string name = entry.path().filename().string();
    const std::string lower = textLower(name);
    if (isResourceFolderName(lower)) {
      m.peakKb = std::max(m.peakKb, runTool({"/bin/cp", "-r", entry.path().string(), (work / lower).string()}));
    } else if (isStyleComponentName(name)) {
      // zip adds .zip to an archive name without an extension, so the archive is written with it
      // and then renamed to the bare name.
      const fs::path archive = work / (lower + ".zip");
      m.peakKb = std::max(m.peakKb, runTool(zipCommand(sevenZip, archive), entry.path()));
      fs::rename(archive, work / lower);
    }
  }
  fs::copy_file(project / "description.xml", work / "description.xml");
  // Both uses in main keep the package outside work, so the archiver does not meet its own output.
  const fs::path archive = package.string() + ".zip";
  m.peakKb = std::max(m.peakKb, runTool(zipCommand(sevenZip, archive), work));
  fs::rename(archive, package);
  fs::remove_all(work);
  m.seconds = since(start);
  return m;
}

// Best time and highest peak of a few runs, against page-cache noise.
Measure best(int runs, const std::function<Measure()>& run) {
  // The start value is far above a real time, so the first run replaces it. Time and peak may come
  // from different runs: 2.1 s with 90 MB and 1.9 s with 95 MB give 1.9 s and 95 MB.
  Measure result{1e9, 0};
  for (int i = 0; i < runs; ++i) {
    const Measure m = run();
    result.seconds = std::min(result.seconds, m.seconds);
    result.peakKb = std::max(result.peakKb, m.peakKb);
  }
  return result;
}

double megabytes(std::uintmax_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Adds to *files without resetting it, so the caller starts it at zero.
std::uintmax_t treeBytes(const fs::path& root, int* files) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) {
      total += entry.file_size();
      ++*files;
    }
  return total;
}

// Paths are taken relative to each root so that trees in different places can match, and sorted
// because directory order is unspecified. The names of files and folders are compared, not their
// contents.
bool sameTree(const fs::path& a, const fs::path& b) {
  std::vector<std::string> left, right;
  for (const auto& e : fs::recursive_directory_iterator(a)) left.push_back(fs::relative(e.path(), a).string());
  for (const auto& e : fs::recursive_directory_iterator(b)) right.push_back(fs::relative(e.path(), b).string());
  std::sort(left.begin(), left.end());
  std::sort(right.begin(), right.end());
  return left == right;
}

std::string theme = "a 100 MB theme of 40 components";

// Prints one comparison twice: as a table line on stdout with peaks in MB, and on stderr with
// peaks in KB. The ratio is ours over theirs, so 2 s against 4 s prints 0.50.
void row(const std::string& what, const Measure& ours, const std::string& peer, const Measure& theirs) {
  std::printf("| %-22s | %8.3f | %-28s | %8.3f | %5.2f | %12.1f | %12.1f |\n", what.c_str(), ours.seconds, peer.c_str(),
              theirs.seconds, ours.seconds / theirs.seconds, ours.peakKb / 1024.0, theirs.peakKb / 1024.0);
  // The line bench/run gathers into its table.
  std::fprintf(stderr, "ROW|%s, %s|%.4f|%s|%.4f|%ld|%ld\n", what.c_str(), theme.c_str(), ours.seconds,
               peer.c_str(), theirs.seconds, static_cast<long>(ours.peakKb), static_cast<long>(theirs.peakKb));
}

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> filesBelow(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && !e.is_symlink()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The files whose bytes a pack deflates: those of the component folders, each
// into its archive, then every entry of the package (the component archives,
// the resource folders' files and the description), taken from our package
// unzipped. Stored ones (archives by name) are left out: they are only copied.
std::vector<fs::path> deflatedByPacking(const fs::path& project, const fs::path& unzipped) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.is_directory() && isStyleComponentName(entry.path().filename().string()))
      for (const fs::path& f : filesBelow(entry.path())) files.push_back(f);
  // A component archive in the package has a bare name such as com.android.systemui, whose
  // extension is .systemui, so it stays in the list.
  for (const fs::path& f : filesBelow(unzipped))
    if (f.extension() != ".zip") files.push_back(f);
  return files;
}

// The floor of a pack: deflating those bytes in memory on one thread, the
// best of a few runs (divided by the cores where quoted).
double deflateSeconds(const std::vector<fs::path>& files, int runs) {
  std::vector<std::string> inputs;
  for (const fs::path& f : files) inputs.push_back(fileBytes(f));
  double fastest = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    std::size_t total = 0;
    // The sum keeps the compressed output in use. Even an empty file deflates to a few bytes, so a
    // total of 0 means there were no files.
    for (const std::string& input : inputs) total += test::rawDeflate(input).size();
    fastest = std::min(fastest, since(start));
    if (total == 0) std::fprintf(stderr, "nothing deflated\n");
  }
  return fastest;
}

// The same deflates run on every core at once, each thread given whole files,
// the largest first to the thread with the fewest bytes: what this machine's
// cores give zlib's work when nothing waits on anything, the best of a few runs.
double deflateAtOnceSeconds(const std::vector<fs::path>& files, unsigned cores, int runs) {
  std::vector<std::string> inputs;
  for (const fs::path& f : files) inputs.push_back(fileBytes(f));
  std::vector<std::size_t> order(inputs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return inputs[a].size() > inputs[b].size(); });
  std::vector<std::vector<std::size_t>> shares(cores);
  std::vector<std::size_t> bytes(cores, 0);
  // With sizes 9, 7, 5 and 4 on two cores, 9 goes to the first thread, 7 and then 5 to the second
  // (7 is below 9), and 4 to the first (9 is below 12): 13 against 12. cores has to be at least 1,
  // or there is no smallest share to index.
  for (std::size_t i : order) {
    const std::size_t t = static_cast<std::size_t>(std::min_element(bytes.begin(), bytes.end()) - bytes.begin());
    shares[t].push_back(i);
    bytes[t] += inputs[i].size();
  }
  double fastest = 1e9;
  for (int r = 0; r < runs; ++r) {
    std::vector<std::size_t> totals(cores, 0);
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (unsigned t = 0; t < cores; ++t)
      threads.emplace_back([&, t] {
        // Each thread writes its own slot of totals and only reads the inputs, so no lock is
        // needed; t is captured by value because the loop goes on changing it.
        for (std::size_t i : shares[t]) totals[t] += test::rawDeflate(inputs[i]).size();
      });
    // The threads are joined before the clock and the totals are read, as until then they may
    // still be writing.
    for (std::thread& thread : threads) thread.join();
    fastest = std::min(fastest, since(start));
    std::size_t total = 0;
    for (std::size_t n : totals) total += n;
    if (total == 0) std::fprintf(stderr, "nothing deflated\n");
  }
  return fastest;
}

// What unpacking cannot do without: inflating every entry and checking its
// CRC-32, on one thread, the best of a few runs.
double inflateSeconds(const std::vector<fs::path>& files, int runs) {
  // Compressed bytes with their original size. Raw deflate data does not record its length, so the
  // size is kept to give inflate a buffer that fits. Compressing here stays outside the timing.
  std::vector<std::pair<std::string, std::size_t>> streams;
  for (const fs::path& f : files) {
    const std::string data = fileBytes(f);
    streams.emplace_back(test::rawDeflate(data), data.size());
  }
  std::string out;
  double fastest = 1e9;
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    uLong crc = 0;
    for (const auto& [stream, size] : streams) {
      out.resize(size);
      z_stream z{};
      // Negative window bits select raw deflate without a zlib header or checksum, the form zip
      // entries hold; 15 is the full 32 KB window.
      inflateInit2(&z, -15);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
      z.avail_in = static_cast<uInt>(stream.size());
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      // Z_FINISH asks for the whole stream in one call, which suits a stream whose input is all
      // present and whose output buffer has the full size.
      inflate(&z, Z_FINISH);
      inflateEnd(&z);
      crc ^= crc32_z(0, reinterpret_cast<const Bytef*>(out.data()), out.size());
    }
    fastest = std::min(fastest, since(start));
    if (crc == 1) std::fprintf(stderr, "\n");  // keeps the work from being left out
  }
  return fastest;
}

// Writing the unpacked files: a plain copy of the tree, the best of a few runs.
Measure copySeconds(const fs::path& tree, const fs::path& copy, int runs) {
  return best(runs, [&] {
    // cp -r creates the copy under this name when it does not exist; into an existing folder it
    // would put the tree one level deeper.
    fs::remove_all(copy);
    Measure m;
    const auto start = Clock::now();
    m.peakKb = runTool({"/bin/cp", "-r", tree.string(), copy.string()});
    m.seconds = since(start);
    return m;
  });
}

}  // namespace

// Later steps read what earlier ones leave in WORK_FOLDER: the packs make the packages, the
// unpacks read one of them, and the floors read the unpacked trees. Exit status 2 means wrong
// usage, 1 that the trees differ.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WORK_FOLDER PROJECT_FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path work = argv[1];
  const fs::path project = argv[2];
  // AT_ALL_CORES=1, for a large theme: ours at all cores against the floors
  // only, once, unpacking our own package.
  const bool allCoresOnly = std::getenv("AT_ALL_CORES") && std::string(std::getenv("AT_ALL_CORES")) == "1";
  const int runs = allCoresOnly ? 1 : 3;
  int files = 0;
  const std::uintmax_t bytes = treeBytes(project, &files);
  int components = 0;
  for (const auto& entry : fs::directory_iterator(project))
    if (entry.is_directory() && isStyleComponentName(entry.path().filename().string())) ++components;

  // Adding 0.5 before cutting to a whole number rounds: 99.6 MB becomes 100.
  theme = "a " + std::to_string(static_cast<long>(megabytes(bytes) + 0.5)) + " MB theme of " +
          std::to_string(components) + " components";
  const fs::path ourPackage = work / "ours" / "Bench.mtz";
  const fs::path peerPackage = work / "infozip" / "Bench.mtz";
  fs::create_directories(ourPackage.parent_path());
  fs::create_directories(peerPackage.parent_path());
  // hardware_concurrency may return 0 when it does not know; at least 1 is needed as a divisor and
  // as a thread count.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // 8 cores give 1, 4 and 8; 4 cores give 1 and 4, as the strict tests keep a count from being
  // listed twice. packOurs and unpackOurs are filled in this order, so one index serves them and
  // counts.
  std::vector<unsigned> counts = {1};
  if (cores > 4) counts.push_back(4);
  if (cores > 1) counts.push_back(cores);
  if (allCoresOnly) counts = {cores};
  auto label = [](const char* step, unsigned n) {
    return std::string(step) + ", " + std::to_string(n) + (n == 1 ? " thread" : " threads");
  };
  // UNPACK_ONLY=1 leaves packing out but for the one package the unpacks read.
  const bool unpackOnly = std::getenv("UNPACK_ONLY") && std::string(std::getenv("UNPACK_ONLY")) == "1";
  const bool have7z = access("/usr/bin/7z", X_OK) == 0;
  std::vector<Measure> packOurs;
  if (!unpackOnly)
    for (unsigned n : counts) packOurs.push_back(best(runs, [&] { return oursPack(project, ourPackage, n); }));
  Measure packPeer;
  if (!allCoresOnly)
    packPeer = best(unpackOnly ? 1 : runs, [&] { return peerPack(project, work / "infozip-work", peerPackage, false); });
  else
    fs::copy_file(ourPackage, peerPackage, fs::copy_options::overwrite_existing);
  const fs::path sevenPackage = work / "7z" / "Bench.mtz";
  fs::create_directories(sevenPackage.parent_path());
  // Stays zero when 7-Zip is not run; the rows that would use it are then left out.
  Measure packSeven;
  if (have7z && !unpackOnly && !allCoresOnly)
    packSeven = best(runs, [&] { return peerPack(project, work / "7z-work", sevenPackage, true); });

  // All unpack the same package, the one Info-ZIP wrote.
  const fs::path program = work / "program";
  fs::create_directories(program);
  // symlink_status looks at the link itself, so one left by an earlier run counts as present even
  // if its target is missing, and create_symlink is not called on a taken name.
  if (!fs::exists(fs::symlink_status(program / "unzip"))) fs::create_symlink("/usr/bin/unzip", program / "unzip");
  std::vector<Measure> unpackOurs;
  // The themes folder is cleared at the start of a run, so the last run's tree is the one compared
  // and measured below.
  for (unsigned n : counts) unpackOurs.push_back(best(runs, [&] { return oursUnpack(peerPackage, program, n); }));
  Measure unpackPeer;
  // Stays true when Info-ZIP does not unpack, as there is then no second tree to compare.
  bool same = true;
  if (!allCoresOnly) {
    unpackPeer = best(runs, [&] { return infoZipUnpack(peerPackage, work / "infozip-unpacked"); });
    same = sameTree(program / "themes" / "Bench", work / "infozip-unpacked");
  }
  // The packages' own entries, for the floors below.
  fs::create_directories(work / "infozip-outer");
  // Opens the package alone and leaves the component archives as files, since those are what its
  // own entries inflate to.
  runTool({"/usr/bin/unzip", "-qq", "-o", peerPackage.string(), "-d", (work / "infozip-outer").string()});
  if (!unpackOnly) {
    fs::create_directories(work / "ours-outer");
    runTool({"/usr/bin/unzip", "-qq", "-o", ourPackage.string(), "-d", (work / "ours-outer").string()});
  }

  std::printf("theme: %.1f MB in %d files, %d components; best of %d runs\n", megabytes(bytes), files, components,
              runs);
  if (!unpackOnly)
    std::printf("packages: ours %.1f MB, Info-ZIP %.1f MB\n", megabytes(fs::file_size(ourPackage)),
                megabytes(fs::file_size(peerPackage)));
  if (!have7z) std::printf("7z is missing (Debian p7zip-full, from scripts/install-deps --tests): its row is left out\n");
  std::printf("\n| step | ours (s) | peer | peer (s) | ratio | ours peak MB | peer peak MB |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (std::size_t i = 0; i < counts.size() && !allCoresOnly; ++i)
    row(label("unpack", counts[i]), unpackOurs[i], "Info-ZIP unzip pipeline", unpackPeer);
  for (std::size_t i = 0; i < packOurs.size() && !allCoresOnly; ++i) {
    row(label("pack", counts[i]), packOurs[i], "Info-ZIP zip -r -8 pipeline", packPeer);
    if (have7z) row(label("pack", counts[i]), packOurs[i], "7-Zip -tzip -mx=7 pipeline", packSeven);
  }
  // The floors, from the same bytes in the same run.
  std::vector<fs::path> inner;
  for (const auto& entry : fs::directory_iterator(program / "themes" / "Bench"))
    if (entry.is_directory() && isStyleComponentName(entry.path().filename().string()))
      for (const fs::path& f : filesBelow(entry.path())) inner.push_back(f);
  // Inflating happens at two levels: the files inside the component archives, and the package's
  // own entries, the archives among them.
  const double inflateWork = inflateSeconds(inner, runs) + inflateSeconds(filesBelow(work / "infozip-outer"), runs);
  const Measure copy = copySeconds(program / "themes" / "Bench", work / "copied", runs);
  // The inflating is shared among the cores, the copy is not: 4 s of inflating on 8 cores and 0.3
  // s of copying give 0.8 s.
  Measure unpackFloor{inflateWork / cores + copy.seconds, copy.peakKb};
  for (std::size_t i = 0; i < counts.size(); ++i)
    if (counts[i] == cores)
      row(label("unpack", cores), unpackOurs[i], "floor: inflate + CRC / cores + cp -r of the tree", unpackFloor);
  if (!unpackOnly) {
    const std::vector<fs::path> deflated = deflatedByPacking(project, work / "ours-outer");
    const double deflateWork = deflateSeconds(deflated, runs);
    const Measure packFloor{deflateWork / cores, 0};
    // False when AT_ALL_CORES has replaced the counts on a machine with several cores, as
    // packOurs[0] is then not a one-thread result.
    if (counts[0] == 1)
      row("pack, 1 thread", packOurs[0], "floor: zlib deflate of the same bytes, one thread", Measure{deflateWork, 0});
    for (std::size_t i = 0; i < counts.size(); ++i)
      if (counts[i] == cores) {
        row(label("pack", cores), packOurs[i], "floor: zlib deflate of the same bytes / cores", packFloor);
        row(label("pack", cores), packOurs[i], "zlib deflate of the same bytes on all cores at once",
            Measure{deflateAtOnceSeconds(deflated, cores, runs), 0});
      }
  }
  std::printf("\nratio = ours / peer (below 1 is faster); unpacked trees %s\n", same ? "identical" : "DIFFER");
  return same ? 0 : 1;
}
