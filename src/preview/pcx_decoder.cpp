/*
 * Decodes a run-length encoded PCX picture into opaque ARGB pixels. The header is checked first,
 * then the palette is chosen, which also fixes where the pixel data ends, and the size claimed is
 * weighed against the data present before memory is taken. Scan lines are then expanded one at a
 * time through a single RunReader, which carries unfinished runs from line to line.
 */
#include "preview/pcx_decoder.h"

#include <array>
#include <cstddef>

namespace quillora {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kVgaPaletteSize = 1 + 256 * 3;  // the marker byte 0C, then the colours

// The palette of version 3 files, which carry none of their own.
constexpr std::array<std::uint32_t, 16> kEgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

std::uint32_t opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Low byte first: 40 01 gives 0x0140, or 320. The caller must have checked that both bytes exist.
unsigned word(const ByteBlock& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// Reads the run-length stream; runs may cross the end of a scan line.
class RunReader {
 public:
  RunReader(const ByteBlock& bytes, std::size_t begin, std::size_t end) : bytes_(bytes), at_(begin), end_(end) {}

  // Fills exactly n bytes, or returns false when the stream ends first. What is left of a run
  // stays in the reader for the next call, so the calls must follow the order of the lines.
  bool fill(std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      if (runLeft_ > 0) {
        std::size_t take = runLeft_ < n - done ? runLeft_ : n - done;
        for (std::size_t i = 0; i < take; ++i) out[done + i] = runValue_;
        done += take;
        runLeft_ -= take;
        continue;
      }
      if (at_ >= end_) return false;
      std::uint8_t b = bytes_[at_++];
      // A byte with its top two bits set is a count, not a value, so a pixel byte of C0 or above
      // has to be stored as a run.
      if ((b & 0xC0) != 0xC0) {
        out[done++] = b;
        continue;
      }
      if (at_ >= end_) return false;
      // The low six bits are the length: C3 07 gives three bytes of 7. A length of 0 uses up its
      // value byte and yields nothing.
      runLeft_ = b & 0x3F;
      runValue_ = bytes_[at_++];
    }
    return true;
  }

 private:
  const ByteBlock& bytes_;
  std::size_t at_, end_;
  std::size_t runLeft_ = 0;
  std::uint8_t runValue_ = 0;
};

}  // namespace

std::optional<DecodedPicture> decodePcx(const ByteBlock& bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const unsigned version = bytes[1], encoding = bytes[2], bits = bytes[3], planes = bytes[65];
  if (bytes[0] != 0x0A || version > 5 || encoding != 1) return std::nullopt;
  const unsigned xMin = word(bytes, 4), yMin = word(bytes, 6), xMax = word(bytes, 8), yMax = word(bytes, 10);
  const unsigned bytesPerLine = word(bytes, 66);
  if (xMax < xMin || yMax < yMin) return std::nullopt;
  // Both corners are inclusive: 0 to 319 is 320 wide. 64 bits keep the products below from
  // overflowing, as each side can reach 65536.
  const std::uint64_t width = xMax - xMin + 1, height = yMax - yMin + 1;

  const bool trueColour = bits == 8 && (planes == 3 || planes == 4);
  const bool vga = bits == 8 && planes == 1;
  // At most 4 bits per pixel over the planes together, so an index stays within the 16 colours
  // filled in below.
  const bool small = (bits == 1 || bits == 2 || bits == 4) && planes >= 1 && bits * planes <= 4;
  if (!trueColour && !vga && !small) return std::nullopt;
  // Each plane's line must hold the whole width, or the pixel loop would read beyond it. Ten 1-bit
  // pixels need 2 bytes.
  if (std::uint64_t{bytesPerLine} * 8 < width * bits) return std::nullopt;
  if (width * height > kMaxPcxPixels) return std::nullopt;

  std::size_t dataEnd = bytes.size();
  std::array<std::uint32_t, 256> palette{};
  if (vga) {
    // The palette stands at the very end of the file and counts if its marker is there. It is then
    // cut off from the pixel data; without it the indices are shown as greys.
    if (bytes.size() >= kHeaderSize + kVgaPaletteSize && bytes[bytes.size() - kVgaPaletteSize] == 0x0C) {
      dataEnd = bytes.size() - kVgaPaletteSize;
      const std::uint8_t* p = &bytes[dataEnd + 1];
      for (std::size_t i = 0; i < 256; ++i) palette[i] = opaque(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    } else {
      for (std::uint32_t i = 0; i < 256; ++i) palette[i] = opaque(i, i, i);
    }
  } else if (bits == 1 && planes == 1) {
    palette[0] = opaque(0, 0, 0);
    palette[1] = opaque(255, 255, 255);
  } else if (small) {
    // A header palette of zeros would paint everything black, so the fixed 16 colours take its
    // place.
    bool headerEmpty = true;
    for (std::size_t i = 16; i < 64; ++i) headerEmpty = headerEmpty && bytes[i] == 0;
    for (std::size_t i = 0; i < 16; ++i)
      palette[i] = version == 3 || headerEmpty
                       ? 0xFF000000u | kEgaPalette[i]
                       : opaque(bytes[16 + 3 * i], bytes[16 + 3 * i + 1], bytes[16 + 3 * i + 2]);
  }

  // Refuse what the data cannot hold before allocating for it: a run of two
  // bytes yields at most 63.
  const std::uint64_t lineBytes = std::uint64_t{planes} * bytesPerLine;
  const std::uint64_t dataBytes = dataEnd - kHeaderSize;
  // An odd last byte is counted as a full pair: 100 bytes of data can give at most 50 × 63 = 3150
  // bytes of lines.
  if (lineBytes * height > (dataBytes + 1) / 2 * 63) return std::nullopt;

  DecodedPicture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.argb.resize(width * height);
  std::vector<std::uint8_t> line(lineBytes);
  RunReader reader(bytes, kHeaderSize, dataEnd);
  const unsigned mask = (1u << bits) - 1;
  for (std::uint64_t y = 0; y < height; ++y) {
    // Data that ends early gives no picture at all rather than a partial one.
    if (!reader.fill(line.data(), line.size())) return std::nullopt;
    std::uint32_t* row = &picture.argb[y * width];
    for (std::uint64_t x = 0; x < width; ++x) {
      if (trueColour) {
        // The planes lie one after another within the line: red, green, blue.
        row[x] = opaque(line[x], line[bytesPerLine + x], line[2 * bytesPerLine + x]);
        continue;
      }
      const std::uint64_t bit = x * bits;
      // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 shifts by 4 and pixel 1
      // by 0; with 8 bits the shift is 0 and the index is the byte itself.
      const unsigned shift = 8 - bits - bit % 8;
      unsigned index = 0;
      // Later planes give higher bits: four 1-bit planes reading 1, 0, 1, 0 make index 5.
      for (unsigned plane = 0; plane < planes; ++plane)
        index |= ((line[plane * bytesPerLine + bit / 8] >> shift) & mask) << (plane * bits);
      row[x] = palette[index];
    }
  }
  return picture;
}

}  // namespace quillora
