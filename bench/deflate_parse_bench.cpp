// Our own lazy parse with its blocks written, against zlib deflating the same
// bytes at the same settings, on one thread, in one run; the bytes must agree.
//   deflate_parse_bench [MEGABYTES]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "zip/deflate_parse.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::vector<std::uint8_t> zlibStream(const std::vector<std::uint8_t>& input) {
  z_stream z{};
  deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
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
  out.reserve(input.size() + input.size() / 16);
  quillora::deflating::BitWriter writer(out);
  quillora::deflating::writeParsed(quillora::deflating::parseWhole(input.data(), input.size()), input.data(), writer);
  writer.align();
  return out;
}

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
    const std::string& w = vocabulary[static_cast<std::size_t>(u * u * u * vocabulary.size())];
    s.insert(s.end(), w.begin(), w.end());
    s.push_back(g() % 13 == 0 ? '\n' : ' ');
  }
  s.resize(n);
  return s;
}

std::vector<std::uint8_t> noise(std::size_t n) {
  std::mt19937 g(2);
  std::vector<std::uint8_t> s(n);
  for (auto& c : s) c = static_cast<std::uint8_t>(g());
  return s;
}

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

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 32;
  const struct {
    const char* name;
    std::vector<std::uint8_t> input;
  } cases[] = {{"text", prose(megabytes << 20)}, {"random bytes", noise(megabytes << 20)}};
  int status = 0;
  for (const auto& c : cases) {
    std::vector<std::uint8_t> a, b;
    const double theirs = best([&] { return zlibStream(c.input); }, a);
    const double mine = best([&] { return ours(c.input); }, b);
    if (a != b) {
      std::fprintf(stderr, "%s: the streams differ\n", c.name);
      status = 1;
    }
    std::printf("ROW|deflate parse, %zu MB of %s (one thread)|%.3f|zlib deflate|%.3f||\n", megabytes, c.name, mine,
                theirs);
  }
  return status;
}
