// Any input deflated on many threads, in chunks small enough to make many
// joins and segments, is exactly the stream zlib writes for it on one, unless
// it is declined. The fuzzer's bytes make a longer text: words taken from them
// in an order they also give, so that blocks fill and matches abound.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zip/deflate_parallel.h"
#include "zip/zip_pool.h"

namespace {

std::string expand(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return std::string(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words(1);
  for (std::size_t i = 1; i < size; ++i) {
    words.back() += static_cast<char>(data[i]);
    if (data[i] == ' ' || data[i] == '\n' || words.back().size() > 12) words.emplace_back();
  }
  std::string text;
  std::uint32_t state = data[0] * 2654435761u + static_cast<std::uint32_t>(size);
  const std::size_t length = 20000 + (data[0] % 16) * 12000;
  while (text.size() < length) {
    state = state * 1103515245u + 12345u;
    text += words[(state >> 8) % words.size()];
  }
  return text;
}

std::string oneStream(const std::string& input) {
  z_stream z{};
  if (deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string out(deflateBound(&z, input.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quillora::WorkPool pool(3);
  const std::string input = expand(data, size);
  quillora::deflating::ParallelTuning tuning;
  tuning.chunk = 4096 + (size > 1 ? data[1] % 8 : 0) * 2048;
  tuning.slack = 1024;
  tuning.segment = 1 + (size > 2 ? data[2] % 4 : 0) * 8192;
  tuning.round = 4 * tuning.chunk;
  tuning.longestSegment = 1 << 20;
  std::string out;
  std::uint32_t crc = 0;
  const auto result = quillora::deflating::deflateParallel(
      input.size(),
      [&](std::uint64_t at, std::uint8_t* to, std::size_t n) {
        if (at + n > input.size()) std::abort();
        std::memcpy(to, input.data() + at, n);
        return true;
      },
      [&](const std::uint8_t* bytes, std::size_t n) {
        out.append(reinterpret_cast<const char*>(bytes), n);
        return true;
      },
      4, [](std::function<void()> task) { pool.submit(std::move(task)); }, crc, tuning);
  if (result == quillora::deflating::ParallelResult::Declined) return 0;
  if (result != quillora::deflating::ParallelResult::Done) std::abort();
  if (out != oneStream(input)) std::abort();
  if (crc != crc32(0, reinterpret_cast<const Bytef*>(input.data()), static_cast<uInt>(input.size()))) std::abort();
  return 0;
}
