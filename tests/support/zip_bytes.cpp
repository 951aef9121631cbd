/*
 * Lays out little-endian fields in byte strings and wraps zlib for checksums and for deflate data
 * without a zlib header or trailer. The 32-bit helpers go through the 16-bit ones, low half first,
 * so what is appended reads back unchanged. No state is shared: each compression or decompression
 * sets up and ends its own z_stream.
 */
#include "support/zip_bytes.h"

#include <zlib.h>

namespace quillora::test {

std::uint16_t le16(const std::string& b, std::size_t at) {
  // The unsigned casts keep a byte of 0x80 or more from spreading its sign over the other half.
  // Bytes 34 12 give 0x1234; a field running past the end makes at() throw.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) | static_cast<unsigned char>(b.at(at + 1)) << 8);
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(le16(b, at)) | static_cast<std::uint32_t>(le16(b, at + 2)) << 16;
}

void add16(std::string& b, std::uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}

void add32(std::string& b, std::uint32_t v) {
  add16(b, v & 0xFFFF);
  add16(b, v >> 16);
}

std::uint32_t crcOf(const std::string& data) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string rawDeflate(const std::string& data, int level) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case lets one Z_FINISH call write it all; total_out then trims the rest.
  std::string out(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::optional<std::string> rawInflate(const std::string& data) {
  z_stream z{};
  inflateInit2(&z, -15);
  std::string out;
  char buffer[4096];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  int status;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (status == Z_OK);
  // Input cut short ends the loop with an error status, and bytes after the stream's end stay in
  // avail_in, so both come back as nothing.
  bool whole = status == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace quillora::test
