#pragma once
// The deflate stream every archive entry is written with (raw, level 8,
// memory level 8, default strategy), kept and reset entry after entry.
#include <zlib.h>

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

}  // namespace quillora
