// Our own lazy parse with its blocks written, against zlib deflating the same
// bytes at the same settings, on one thread, in one run; then the parallel
// deflate on every core with either parser in phase one: its time and its
// processor time against the one stream's. The bytes must agree throughout.
//   deflate_parse_bench [MEGABYTES [FILE]]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <cstring>
#include <ctime>
#include <thread>

#include "zip/deflate_parallel.h"
#include "zip/deflate_parse.h"
#include "zip/zip_pool.h"

namespace {

// Seconds on a clock that never runs backwards; a single reading means nothing, only the
// difference of two.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& input) {
  z_stream z{};
  // Window bits of -15 ask for a raw stream with a 32 KiB window, without zlib's header and
  // checksum, so it can be compared byte for byte with one that is deflate alone.
  deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // Asked after deflateInit2, so the bound fits these settings and a single Z_FINISH call has room
  // for the whole stream.
  std::vector<std::uint8_t> out(deflateBound(&z, input.size()));
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::vector<std::uint8_t> ours(const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> out;
  // Room for input that does not shrink: 32 MB reserve 34 MB, which keeps regrowth out of the
  // timing.
  out.reserve(input.size() + input.size() / 16);
  quillora::deflating::BitWriter writer(out);
  quillora::deflating::writeParsed(quillora::deflating::parseWhole(input.data(), input.size()), input.data(), writer);
  // Deflate may end inside a byte and zlib pads that last byte, so the final bits must be out
  // before the vectors are compared.
  writer.align();
  return out;
}

// Words of 2 to 10 letters from a vocabulary of 3000, with a fixed seed so that each run
// compresses the same text.
std::vector<std::uint8_t> prose(std::size_t n) {
  std::mt19937 g(1);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    for (int len = 2 + static_cast<int>(g() % 9); len > 0; --len) w += static_cast<char>('a' + g() % 26);
    vocabulary.push_back(w);
  }
  std::vector<std::uint8_t> s;
  while (s.size() < n) {
    const double u = std::uniform_real_distribution<double>(0, 1)(g);
    // Cubing favours the front of the vocabulary: u = 0.5 gives index 375, so half of all words
    // come from the first eighth, and repeats are plentiful.
    const std::string& w = vocabulary[static_cast<std::size_t>(u * u * u * vocabulary.size())];
    s.insert(s.end(), w.begin(), w.end());
    s.push_back(g() % 13 == 0 ? '\n' : ' ');
  }
  // The last word may run past n.
  s.resize(n);
  return s;
}

std::vector<std::uint8_t> noise(std::size_t n) {
  std::mt19937 g(2);
  std::vector<std::uint8_t> s(n);
  // The low byte of each draw: hardly anything repeats, so this is the case where matching gains
  // nothing.
  for (auto& c : s) c = static_cast<std::uint8_t>(g());
  return s;
}

// The fastest of three runs, which other load on the machine disturbs least; result keeps the last
// run's bytes.
template <class F>
double best(F&& f, std::vector<std::uint8_t>& result) {
  double fastest = 1e30;
  for (int run = 0; run < 3; ++run) {
    const double start = now();
    result = f();
    fastest = std::min(fastest, now() - start);
  }
  return fastest;
}

// Processor seconds of all the process's threads together, so with several threads at work it can
// grow faster than the wall clock.
double processorTime() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Spread {
  double seconds = 0, processor = 0;
  std::size_t held = 0;
  std::vector<std::uint8_t> bytes;
  bool done = false;
};

Spread spread(const std::vector<std::uint8_t>& input, unsigned threads, quillora::deflating::PhaseOne parse) {
  using namespace quillora::deflating;
  // Built before the clocks are read, so creating the pool is not counted.
  quillora::WorkPool pool(threads);
  Spread s;
  s.bytes.reserve(input.size() + input.size() / 16);
  ParallelTuning tuning;
  tuning.parse = parse;
  std::uint32_t crc = 0;
  ParallelCounts counts;
  const double start = now(), processor = processorTime();
  // The reader copies any range by offset and refuses one past the end. The sink only appends, so
  // pieces must reach it in stream order, one at a time.
  s.done = deflateParallel(
               input.size(),
               [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
                 if (at + n > input.size()) return false;
                 std::memcpy(to, input.data() + at, n);
                 return true;
               },
               [&](const std::uint8_t* data, std::size_t n) {
                 s.bytes.insert(s.bytes.end(), data, data + n);
                 return true;
               },
               threads, [&](std::function<void()> task) { pool.submit(std::move(task)); }, crc, tuning,
               &counts) == ParallelResult::Done;
  s.held = counts.mostHeld;
  s.seconds = now() - start;
  s.processor = processorTime() - processor;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> input;
  };
  std::vector<Case> cases;
  cases.push_back({"text", prose(megabytes << 20)});
  cases.push_back({"random bytes", noise(megabytes << 20)});
  if (argc > 2) {
    // Its first MEGABYTES.
    std::FILE* f = std::fopen(argv[2], "rb");
    if (!f) return 2;
    std::vector<std::uint8_t> bytes(megabytes << 20);
    // A file shorter than asked for leaves only the bytes actually read.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    cases.push_back({argv[2], std::move(bytes)});
  }
  int status = 0;
  for (const auto& c : cases) {
    std::vector<std::uint8_t> a, b;
    const double theirs = best([&] { return zlibStream(c.input); }, a);
    const double mine = best([&] { return ours(c.input); }, b);
    // A difference fails the run through the exit status, yet the remaining cases are still
    // measured.
    if (a != b) {
      std::fprintf(stderr, "%s: the streams differ\n", c.name);
      status = 1;
    }
    std::printf("ROW|deflate parse, %zu MB of %s (one thread)|%.3f|zlib deflate|%.3f||\n", megabytes, c.name, mine,
                theirs);
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // One more zlib run, for processor time alone: the divisor of the ratios printed below.
    const double zlibProcessor = processorTime();
    zlibStream(c.input);
    const double one = processorTime() - zlibProcessor;
    using quillora::deflating::PhaseOne;
    // Only reported: both parsers are run below whatever the samples choose.
    const PhaseOne measured = quillora::deflating::measureInput(
        c.input.size(), [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
          if (at + n > c.input.size()) return false;
          std::memcpy(to, c.input.data() + at, n);
          return true;
        });
    std::printf("%s: the samples choose %s parse\n", c.name, measured == PhaseOne::Zlib ? "zlib's" : "our");
    for (const PhaseOne parse : {PhaseOne::Zlib, PhaseOne::Own})
      for (const unsigned threads : {1u, cores}) {
        const Spread s = spread(c.input, threads, parse);
        const char* by = parse == PhaseOne::Zlib ? "zlib's" : "our";
        if (!s.done) {
          std::printf("%s: spreading with %s parse declined\n", c.name, by);
          // Leaves the loop over thread counts only; the other parser still gets its turn.
          break;
        }
        if (s.bytes != a) {
          std::fprintf(stderr, "%s: the spread stream with %s parse differs\n", c.name, by);
          status = 1;
        }
        // A ratio of 1.00 means spreading cost no extra processor time over one zlib stream; 1.10
        // means a tenth more.
        std::printf("%s, %s parse, %u threads: %.3f s, processor %.3f s = %.2f times one stream's %.3f s%s\n",
                    c.name, by, threads, s.seconds, s.processor, s.processor / one, one,
                    parse == PhaseOne::Own ? (", " + std::to_string(s.held >> 10) + " KiB of matches and blocks held at most").c_str() : "");
        if (threads == cores)
          std::printf("ROW|deflateParallel, %zu MB of %s, %s parse, %u threads|%.3f|zlib deflate, one thread|%.3f||\n",
                      megabytes, c.name, by, cores, s.seconds, theirs);
      }
  }
  return status;
}
