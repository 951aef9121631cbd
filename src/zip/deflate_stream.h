#pragma once
// The deflate stream every archive entry is written with (raw, level 8,
// memory level 8, default strategy), kept and reset entry after entry.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace quillora {

class DeflateStream {
 public:
  DeflateStream() = default;
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  ~DeflateStream() {
    if (ready_) deflateEnd(&stream_);
  }

  // Ready for a new entry; null when zlib cannot give one.
  z_stream* fresh() {
    if (ready_) return deflateReset(&stream_) == Z_OK ? &stream_ : nullptr;
    if (deflateInit2(&stream_, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
    ready_ = true;
    return &stream_;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

enum class DeflateEnd { Done, ReadFailed, PutFailed, Failed };

// The one loop every entry is deflated by: `more(data, length)` points at the
// next input and returns false on a read fault, a length of 0 ending the
// input; `put(data, n)` takes each piece of output and returns false to stop.
// The bytes depend only on the input, not on how it comes in pieces.
template <class More, class Put>
DeflateEnd deflateAll(z_stream* z, More&& more, Put&& put) {
  std::uint8_t output[16 * 1024];
  for (bool finished = false; !finished;) {
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    if (!more(data, length)) return DeflateEnd::ReadFailed;
    finished = length == 0;
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(length);
    int status;
    do {
      z->next_out = output;
      z->avail_out = sizeof output;
      status = deflate(z, finished ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) return DeflateEnd::Failed;
      const std::size_t produced = sizeof output - z->avail_out;
      if (produced > 0 && !put(output, produced)) return DeflateEnd::PutFailed;
    } while (z->avail_out == 0 || (finished && status != Z_STREAM_END));
  }
  return DeflateEnd::Done;
}

}  // namespace quillora
