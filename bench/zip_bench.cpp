// Times archive writing and extraction against Info-ZIP and against pure zlib on
// the same bytes, in one run, and prints one table.
//   zip_bench TREE WORK_FOLDER [RUNS]
// Every measurement runs in a process of its own, so that its peak memory is its
// own; the best of RUNS times is shown, and the highest peak.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Output buffer size for both zlib loops, deflating and inflating, so that they work in pieces of
// equal size.
constexpr std::size_t chunk = 16 * 1024;

// Seconds on the steady clock, which never jumps back; only the difference of two calls means
// anything.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Measure {
  // Starts huge so that the first real time wins the std::min in runInTurns. A negative value
  // marks a failed run.
  double seconds = 1e30;
  double peakMb = 0;
};

// Runs `work` in a child; `work` returns the seconds of the part that counts.
Measure inChild(const std::function<double()>& work) {
  // The child has its own copy of memory, so nothing `work` changes reaches the parent; the one
  // double sent through this pipe is the only result that comes back here.
  int channel[2];
  if (::pipe(channel) != 0) std::exit(1);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    double seconds = work();
    // _exit skips the exit handlers and the flushing of stdio. Text the parent had printed but not
    // yet flushed was copied by fork and would otherwise come out twice.
    if (::write(channel[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  ::close(channel[1]);
  Measure m;
  // A child that ends without writing gives end of file here, which becomes -1. That works only
  // because the parent has closed its own writing end; with it open, this read would wait forever.
  if (::read(channel[0], &m.seconds, sizeof m.seconds) != sizeof m.seconds) m.seconds = -1;
  ::close(channel[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  // wait4 reports the usage of this one child, not of all children so far. Linux gives ru_maxrss
  // in KiB, so 2048 becomes 2.0.
  m.peakMb = usage.ru_maxrss / 1024.0;
  return m;
}

// Runs a program in a folder; the whole run counts.
Measure program(const std::vector<std::string>& arguments, const std::string& folder) {
  // Taken before the fork, so starting the program counts as part of its time.
  double start = now();
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    // execvp wants pointers to non-const char but does not change the strings. They stay owned by
    // `arguments`, which outlives the call.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    // Reached only when execvp fails, for instance because the program is not installed; the
    // parent then sees a status other than 0.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  Measure m;
  // The clock is read after wait4 has returned. A program killed by a signal or ending with any
  // status but 0 counts as failed, so a warning status fails the run too.
  m.seconds = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? now() - start : -1;
  m.peakMb = usage.ru_maxrss / 1024.0;
  return m;
}

// The measurements of one group take turns, run after run, so that a slow spell
// of the machine does not fall on one of them alone.
struct Job {
  Job(std::function<void()> before, std::function<Measure()> measure)
      : prepare(std::move(before)), run(std::move(measure)) {}
  // Called before each run and outside its time; it clears what the previous run left behind.
  std::function<void()> prepare;
  std::function<Measure()> run;
  Measure best;
};

// The jobs are borrowed, not owned, and must outlive the call. With jobs A and B and two runs the
// order is A, B, A, B. One failed run ends the whole bench, since a table with a gap would
// mislead.
void runInTurns(int runs, std::vector<Job*> jobs) {
  for (int i = 0; i < runs; ++i) {
    for (Job* job : jobs) {
      job->prepare();
      Measure m = job->run();
      if (m.seconds < 0) {
        std::fprintf(stderr, "a measured run failed\n");
        std::exit(1);
      }
      // Time and peak are kept apart: the lowest time and the highest peak may come from different
      // runs.
      job->best.seconds = std::min(job->best.seconds, m.seconds);
      job->best.peakMb = std::max(job->best.peakMb, m.peakMb);
    }
  }
}

// A file that cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same rule the writer applies: these suffixes are stored, not deflated.
bool storedBySuffix(const std::string& name) {
  // A dot followed later by a slash belongs to a folder name, so "a.gz/file" is not stored.
  // "x.tar.GZ" gives ".gz" and is.
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
  std::string suffix = name.substr(dot);
  // std::tolower is undefined for negative values, which a plain char above 127 may be; hence the
  // detour through unsigned char.
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* s : {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"})
    if (suffix == s) return true;
  return false;
}

struct Tree {
  std::vector<fs::path> files;
  std::uint64_t bytes = 0;
  std::size_t folders = 0;
};

Tree listTree(const fs::path& root) {
  Tree t;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    // symlink_status does not follow links, so a link counts neither as a file nor as a folder.
    fs::file_status s = e.symlink_status();
    if (fs::is_regular_file(s)) {
      t.files.push_back(e.path());
      t.bytes += fs::file_size(e.path());
    } else if (fs::is_directory(s)) {
      ++t.folders;
    }
  }
  return t;
}

// The deflated entries of an archive as written by compressPath (no data
// descriptors, so the local header has the sizes), with their names.
struct Stream {
  std::string name, data;
  std::uint32_t size = 0;
  bool deflated = false;
};

// Puts four bytes together with the lowest first, whatever the byte order of the machine: 50 4B 03
// 04 gives 0x04034B50. Without the unsigned char casts, bytes above 127 would extend their sign
// over the others. The caller makes sure that the bytes exist.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// Walks the local headers from the start of the file, each one found from the lengths in the one
// before, and stops at the first other signature, which is where the central directory begins.
std::vector<Stream> archiveStreams(const std::string& archive) {
  std::string b = readAll(archive);
  std::vector<Stream> streams;
  std::size_t at = 0;
  while (at + 30 <= b.size() && le32(b, at) == 0x04034B50) {
    Stream s;
    // Method 8 is deflate; any other entry is later copied to its file as it stands.
    s.deflated = le16(b, at + 8) == 8;
    std::uint32_t compressed = le32(b, at + 18);
    s.size = le32(b, at + 22);
    // Lengths of the name and of the extra field, which lie between the 30 fixed bytes and the
    // data. With n = 5, m = 0 and 100 compressed bytes, the data starts at at + 35 and the next
    // header at at + 135.
    std::size_t n = le16(b, at + 26), m = le16(b, at + 28);
    s.name = b.substr(at + 30, n);
    s.data = b.substr(at + 30 + n + m, compressed);
    at += 30 + n + m + compressed;
    streams.push_back(std::move(s));
  }
  return streams;
}

// Inflates one stream through a 16 KiB buffer, handing each piece to `sink`.
void inflateStream(z_stream& z, const Stream& s, const std::function<void(const unsigned char*, std::size_t)>& sink) {
  // The caller sets z up once, for raw deflate; a reset keeps its memory, so the allocation is not
  // paid again for each entry.
  inflateReset(&z);
  unsigned char out[chunk];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data.data()));
  z.avail_in = static_cast<uInt>(s.data.size());
  int status;
  do {
    z.next_out = out;
    z.avail_out = sizeof out;
    // Z_OK means there is more to come, so the buffer is emptied and filled again. Z_STREAM_END
    // ends the loop normally, while cut or damaged data ends it with another status and so the
    // process.
    status = inflate(&z, Z_NO_FLUSH);
    sink(out, sizeof out - z.avail_out);
  } while (status == Z_OK);
  if (status != Z_STREAM_END) std::exit(2);
}

void printRow(const char* name, const Measure& m, double reference, double sizeMb, double ratio) {
  // A size of 0 marks an extraction row, whose size and ratio columns stay blank.
  if (sizeMb > 0)
    std::printf("%-36s %8.3f %8.3f %10.1f %8.3f %9.1f\n", name, m.seconds, m.seconds / reference, sizeMb, ratio,
                m.peakMb);
  else
    std::printf("%-36s %8.3f %8.3f %10s %8s %9.1f\n", name, m.seconds, m.seconds / reference, "", "", m.peakMb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zip_bench TREE WORK_FOLDER [RUNS]\n");
    return 1;
  }
  // Made absolute because program() changes the folder before it starts a peer, where a relative
  // path would point elsewhere.
  const fs::path tree = fs::absolute(argv[1]), work = fs::absolute(argv[2]);
  // atoi gives 0 for text that is no number, and the maximum turns that into one run.
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  fs::create_directories(work);
  const std::string ours = (work / "ours.zip").string(), theirs = (work / "infozip.zip").string();
  const fs::path outOurs = work / "out-ours", outUnzip = work / "out-unzip", outFloor = work / "out-floor";
  Tree t = listTree(tree);
  const double treeMb = t.bytes / 1e6;
  std::printf("tree %s: %.1f MB in %zu files and %zu folders; best of %d runs\n\n", tree.c_str(), treeMb,
              t.files.size(), t.folders, runs);

  auto nothing = [] {};
  // Ours at 1, 4 and all cores; the peers with their own defaults (7-Zip uses every core).
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Rising and without duplicates: 1 core gives {1}, 4 give {1, 4} and 8 give {1, 4, 8}. So the
  // front is always one thread and the back all cores, which the code below relies on.
  std::vector<unsigned> counts = {1};
  if (cores > 4) counts.push_back(4);
  if (cores > 1) counts.push_back(cores);
  auto threadsLabel = [](unsigned n) { return std::to_string(n) + (n == 1 ? " thread" : " threads"); };
  std::vector<std::unique_ptr<Job>> compressAt;
  for (unsigned n : counts)
    compressAt.push_back(std::make_unique<Job>([&] { fs::remove(ours); }, [&, n] {
      // n is captured by value because the loop variable is gone when the job runs; the rest lives
      // in main until the end. Setting the variable in the child leaves the parent and the other
      // jobs untouched.
      return inChild([&, n] {
        ::setenv("QUILLORA_THREADS", std::to_string(n).c_str(), 1);
        double start = now();
        if (quillora::compressPath(tree.string(), ours) != 1) _exit(1);
        return now() - start;
      });
    }));
  Job& compress = *compressAt.back();
  // The old archive must go first, since zip would update an existing one instead of writing it
  // anew.
  Job infozip{[&] { fs::remove(theirs); },
              [&] { return program({"zip", "-r", "-8", "-q", theirs, "."}, tree.string()); }};
  // Without this test a missing 7z would fail its first run, and runInTurns would end the bench.
  const bool have7z = ::access("/usr/bin/7z", X_OK) == 0;
  const std::string sevenZip = (work / "7z.zip").string();
  Job sevenZipJob{[&] { fs::remove(sevenZip); }, [&] {
    return program({"7z", "a", "-tzip", "-mx=7", "-bd", "-bso0", "-bsp0", sevenZip, "."}, tree.string());
  }};
  std::uint64_t floorBytes = 0;
  Job deflateFloor{nothing, [&] {
    return inChild([&] {
      // All contents are read before the clock starts, so that only deflating is timed, not the
      // disk.
      std::vector<std::string> contents;
      for (const fs::path& f : t.files)
        if (!storedBySuffix(f.filename().string())) contents.push_back(readAll(f));
      z_stream z{};
      // Window bits of -15 mean raw deflate with a 32 KiB window and no zlib header or checksum,
      // the form that zip entries hold.
      deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
      unsigned char out[chunk];
      std::uint64_t produced = 0;
      double start = now();
      for (const std::string& c : contents) {
        deflateReset(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.data()));
        z.avail_in = static_cast<uInt>(c.size());
        int status;
        // With Z_FINISH, deflate returns Z_OK as long as output is left. A 40 KiB result takes
        // three rounds of 16, 16 and 8 KiB; each overwrites the last, as only the total is kept.
        do {
          z.next_out = out;
          z.avail_out = sizeof out;
          status = deflate(&z, Z_FINISH);
          produced += sizeof out - z.avail_out;
        } while (status == Z_OK);
      }
      double seconds = now() - start;
      // The pipe of inChild carries only the seconds, so the size goes to the parent through a
      // file, written after the clock has stopped.
      std::FILE* f = std::fopen((work / "floor-size").c_str(), "w");
      std::fprintf(f, "%llu", static_cast<unsigned long long>(produced));
      std::fclose(f);
      return seconds;
    });
  }};
  std::vector<Job*> writing = {&infozip, &deflateFloor};
  for (auto& job : compressAt) writing.push_back(job.get());
  if (have7z) writing.push_back(&sevenZipJob);
  else std::printf("7z is missing (Debian p7zip-full, from scripts/install-deps --tests): its rows are left out\n");
  // Has to come before the extraction group, which reads the ours.zip that the last compression
  // run leaves behind.
  runInTurns(runs, writing);
  {
    std::ifstream in(work / "floor-size");
    in >> floorBytes;
    // Stored files are added at their full size, so that the floor's ratio covers the same tree as
    // the archives do. Zip headers are not part of it.
    std::uint64_t storedBytes = 0;
    for (const fs::path& f : t.files)
      if (storedBySuffix(f.filename().string())) storedBytes += fs::file_size(f);
    floorBytes += storedBytes;
  }

  std::vector<std::unique_ptr<Job>> extractAt;
  for (unsigned n : counts)
    extractAt.push_back(std::make_unique<Job>([&] { fs::remove_all(outOurs); }, [&, n] {
      return inChild([&, n] {
        ::setenv("QUILLORA_THREADS", std::to_string(n).c_str(), 1);
        double start = now();
        // Each extraction job unpacks the same ours.zip, so thread counts and peers are compared
        // on equal input.
        if (quillora::extractArchive(ours, outOurs.string()) != 1) _exit(1);
        return now() - start;
      });
    }));
  Job& extract = *extractAt.back();
  Job unzip{[&] { fs::remove_all(outUnzip); },
            [&] { return program({"unzip", "-qq", ours, "-d", outUnzip.string()}, work.string()); }};
  const fs::path outBsdtar = work / "out-bsdtar";
  Job bsdtar{[&] {
               fs::remove_all(outBsdtar);
               // bsdtar unpacks into the current folder, which must therefore exist before
               // program() changes to it.
               fs::create_directories(outBsdtar);
             },
             [&] { return program({"bsdtar", "-xf", ours}, outBsdtar.string()); }};
  // Inflating into files, with or without the CRC-32 check that extraction makes.
  auto inflateInto = [&](bool checked) {
    return inChild([&] {
      // Reading and splitting the archive happens before the clock starts; making folders,
      // inflating and writing files are timed.
      std::vector<Stream> streams = archiveStreams(ours);
      z_stream z{};
      inflateInit2(&z, -15);
      double start = now();
      fs::create_directories(outFloor);
      for (const Stream& s : streams) {
        std::string path = (outFloor / s.name).string();
        // A name ending in a slash is a folder. mkdir makes one level only, so a parent has to
        // come before its contents in the archive; otherwise the fopen below fails and with it the
        // run.
        if (!s.name.empty() && s.name.back() == '/') {
          ::mkdir(path.c_str(), 0777);
          continue;
        }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) _exit(1);
        // Without stdio's buffer each inflated piece goes straight to the system, with no extra
        // copy in the floor.
        std::setvbuf(f, nullptr, _IONBF, 0);
        uLong crc = 0;
        auto sink = [&](const unsigned char* p, std::size_t n) {
          // The sum is worked out for its cost alone and compared with nothing.
          if (checked) crc = crc32(crc, p, static_cast<uInt>(n));
          std::fwrite(p, 1, n, f);
        };
        if (s.deflated) inflateStream(z, s, sink);
        else sink(reinterpret_cast<const unsigned char*>(s.data.data()), s.data.size());
        std::fclose(f);
      }
      return now() - start;
    });
  };
  Job inflateWrites{[&] { fs::remove_all(outFloor); }, [&] { return inflateInto(false); }};
  Job inflateCrcWrites{[&] { fs::remove_all(outFloor); }, [&] { return inflateInto(true); }};
  // Leaves out files and checksums; its sink only adds up lengths, so the gap to the rows that
  // write shows what the file system costs.
  Job inflateOnly{nothing, [&] {
    return inChild([&] {
      std::vector<Stream> streams = archiveStreams(ours);
      z_stream z{};
      inflateInit2(&z, -15);
      std::uint64_t total = 0;
      double start = now();
      for (const Stream& s : streams)
        if (s.deflated) inflateStream(z, s, [&](const unsigned char*, std::size_t n) { total += n; });
      return now() - start;
    });
  }};
  std::vector<Job*> reading = {&unzip, &bsdtar, &inflateWrites, &inflateCrcWrites, &inflateOnly};
  for (auto& job : extractAt) reading.push_back(job.get());
  runInTurns(runs, reading);
  // Only the unpacked trees go; the archives stay, as their sizes are read next.
  fs::remove_all(outBsdtar);
  fs::remove_all(outOurs);
  fs::remove_all(outUnzip);
  fs::remove_all(outFloor);

  const double oursMb = fs::file_size(ours) / 1e6, theirsMb = fs::file_size(theirs) / 1e6;
  std::printf("%-36s %8s %8s %10s %8s %9s\n", "operation", "time s", "x floor", "size MB", "ratio", "peak MB");
  // Two references: compression rows are divided by the in-memory deflate time, extraction rows by
  // the inflate with file writes but no CRC-32, which both therefore show 1.000 in their own row.
  const double deflateFloorSeconds = deflateFloor.best.seconds, inflateFloorSeconds = inflateWrites.best.seconds;
  printRow("compressPath, all cores", compress.best, deflateFloorSeconds, oursMb, oursMb / treeMb);
  if (have7z) {
    const double sevenMb = fs::file_size(sevenZip) / 1e6;
    printRow("7z a -tzip -mx=7", sevenZipJob.best, deflateFloorSeconds, sevenMb, sevenMb / treeMb);
  }
  printRow("zip -r -8 -q", infozip.best, deflateFloorSeconds, theirsMb, theirsMb / treeMb);
  printRow("zlib raw deflate -8, in memory", deflateFloor.best, deflateFloorSeconds, floorBytes / 1e6,
           floorBytes / 1e6 / treeMb);
  printRow("extractArchive, all cores", extract.best, inflateFloorSeconds, 0, 0);
  printRow("unzip -qq", unzip.best, inflateFloorSeconds, 0, 0);
  printRow("bsdtar -xf", bsdtar.best, inflateFloorSeconds, 0, 0);
  printRow("zlib inflate + file writes", inflateWrites.best, inflateFloorSeconds, 0, 0);
  printRow("zlib inflate + CRC-32 + file writes", inflateCrcWrites.best, inflateFloorSeconds, 0, 0);
  printRow("zlib inflate only, in memory", inflateOnly.best, inflateFloorSeconds, 0, 0);
  // Below 1 means that `a` is faster: 2 s against 8 s gives 0.250. The goals are only printed and
  // do not change the exit status.
  auto ratio = [](const Job& a, const Job& b) { return a.best.seconds / b.best.seconds; };
  std::printf("\n(all cores)\ncompressPath / zip -8                   %.3f  (goal <= 0.35)\n", ratio(compress, infozip));
  if (have7z) std::printf("compressPath / 7z -mx=7                 %.3f  (goal <= 0.6)\n", ratio(compress, sevenZipJob));
  std::printf("compressPath / pure deflate, one thread %.3f\n", ratio(compress, deflateFloor));
  std::printf("extractArchive / unzip                  %.3f  (goal <= 0.25)\n", ratio(extract, unzip));
  std::printf("extractArchive / bsdtar                 %.3f  (goal <= 0.5)\n", ratio(extract, bsdtar));
  std::printf("extractArchive / inflate + CRC + writes %.3f\n", ratio(extract, inflateCrcWrites));
  std::printf("(the in-memory rows hold the whole tree or archive in memory: their peak is the data)\n");
  // The lines bench/run gathers into its table.
  auto row = [](const char* what, const Job& a, const char* peer, const Job& b) {
    // Fields are split by "|": label, seconds, peer, its seconds, then both peaks, turned back
    // from MiB to KiB.
    std::printf("ROW|%s|%.4f|%s|%.4f|%.0f|%.0f\n", what, a.best.seconds, peer, b.best.seconds, a.best.peakMb * 1024,
                b.best.peakMb * 1024);
  };
  // compressAt and extractAt were filled in the order of counts, so one index fits all three.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::string what = "compressPath, 200 MB theme-like tree, " + threadsLabel(counts[i]);
    row(what.c_str(), *compressAt[i], "zip -r -8 -q", infozip);
    if (have7z) row(what.c_str(), *compressAt[i], "7z a -tzip -mx=7 (its default threads)", sevenZipJob);
  }
  row("compressPath, 200 MB theme-like tree, 1 thread", *compressAt.front(), "zlib raw deflate -8 in memory, one thread (floor)", deflateFloor);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::string what = "extractArchive of that archive, " + threadsLabel(counts[i]);
    row(what.c_str(), *extractAt[i], "unzip -qq", unzip);
    row(what.c_str(), *extractAt[i], "bsdtar -xf", bsdtar);
  }
  // The floor runs on one thread and makes the CRC-32 too, so it is set against the one-thread job
  // at the front.
  row("extractArchive of that archive, 1 thread", *extractAt.front(), "zlib inflate + CRC-32 + writes, one thread (floor)", inflateCrcWrites);
  return 0;
}
