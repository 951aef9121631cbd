// Picture bytes from anywhere: the format sniffer, the header reader and the
// PCX decoder must neither crash nor read past the input, and a picture they
// give must be whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "preview/pcx_decoder.h"
#include "preview/picture_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quillora::ByteBlock bytes(data, data + size);
  const quillora::PictureFormat format = quillora::sniffPictureFormat(bytes);
  // Every PCX that the sniffer names goes to the decoder in the program; the
  // decoder must also stand bytes that the sniffer would not have passed.
  auto picture = quillora::decodePcx(bytes);
  if (picture) {
    if (picture->width <= 0 || picture->height <= 0) std::abort();
    if (picture->argb.size() != static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height))
      std::abort();
    if (static_cast<std::uint64_t>(picture->argb.size()) > quillora::kMaxPcxPixels) std::abort();
    for (std::uint32_t pixel : picture->argb)
      if ((pixel >> 24) != 0xFF) std::abort();
    if (size < 128 || data[0] != 0x0A) std::abort();
  }
  if (format == quillora::PictureFormat::Pcx && (size < 4 || data[0] != 0x0A)) std::abort();
  // A header names a size only with both sides, and only for a format it named.
  const quillora::PictureHeader header = quillora::readPictureHeader(bytes);
  if ((header.width > 0) != (header.height > 0) || header.width < 0 || header.height < 0) std::abort();
  if (header.format == quillora::PictureFileFormat::Unknown && (header.width > 0 || header.compiledNinePatch)) std::abort();
  return 0;
}
