// compressPath of a tree that holds one large compressible file, at all cores
// against one thread, each in a process of its own (its peak memory is its own).
//   large_file_bench TREE WORK_FOLDER [WHAT]   (WHAT names the tree's file in the row)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "zip/zip_writer.h"

namespace {

struct Measure {
  double seconds = -1;
  long peakKb = 0;
};

Measure compressAt(unsigned threads, const std::string& tree, const std::string& archive) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("QUILLORA_THREADS", std::to_string(threads).c_str(), 1);
    _exit(quillora::compressPath(tree, archive) == 1 ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  Measure m;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKb = usage.ru_maxrss;
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s TREE WORK_FOLDER [WHAT]\n", argv[0]);
    return 2;
  }
  const std::string what = argc == 4 ? argv[3] : "one 300 MB compressible file";
  const std::string tree = argv[1], archive = std::string(argv[2]) + "/large.zip";
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const Measure one = compressAt(1, tree, archive);
  const Measure all = compressAt(cores, tree, archive);
  if (one.seconds < 0 || all.seconds < 0) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  std::printf("one thread %.3f s, %u threads %.3f s: %.2f times as fast\n", one.seconds, cores, all.seconds,
              one.seconds / all.seconds);
  std::printf("ROW|compressPath, %s, %u threads|%.4f|the same, 1 thread|%.4f|%ld|%ld\n", what.c_str(), cores,
              all.seconds, one.seconds, all.peakKb, one.peakKb);
  return 0;
}
