#pragma once
// Inputs the deflate tests share, and the single stream they must equal: the
// entry stream as the archive writer makes it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace quillora::test {

// zlib's raw stream at our settings, fed in `piece`-byte pieces.
inline std::string oneStream(const std::string& input, std::size_t piece = 16 * 1024) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, input.size()) + 64, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  std::size_t at = 0;
  int status;
  do {
    const std::size_t n = std::min(piece, input.size() - at);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data() + at));
    z.avail_in = static_cast<uInt>(n);
    at += n;
    status = deflate(&z, at == input.size() ? Z_FINISH : Z_NO_FLUSH);
  } while (status == Z_OK && at < input.size());
  EXPECT_EQ(status, Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

// Prose from a vocabulary of made-up words, the commoner ones far commoner.
inline std::string words(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    for (int len = 2 + static_cast<int>(g() % 9); len > 0; --len) w += static_cast<char>('a' + g() % 26);
    vocabulary.push_back(w);
  }
  std::string s;
  while (s.size() < n) {
    const double u = std::uniform_real_distribution<double>(0, 1)(g);
    s += vocabulary[static_cast<std::size_t>(u * u * u * vocabulary.size())];
    s += g() % 13 == 0 ? ".\n" : g() % 7 == 0 ? ", " : " ";
  }
  return s.substr(0, n);
}

// Text and incompressible stretches in turns, `period` bytes each pair.
inline std::string islands(std::size_t n, std::size_t period) {
  std::string s;
  for (unsigned i = 0; s.size() < n; ++i) s += words(period / 3, i) + randomBytes(period - period / 3, i + 100);
  return s.substr(0, n);
}

}  // namespace quillora::test
