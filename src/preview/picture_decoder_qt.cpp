/*
 * Picks a decoder from the leading bytes and returns the pixels, or a null image on failure. PCX
 * goes to the program's own decoder, the other formats through a Qt reader, and both paths report
 * the decode before starting it.
 */
#include "preview/picture_decoder_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>

#include "preview/pcx_decoder.h"
#include "preview/picture_decode_watch.h"
#include "preview/picture_format.h"

namespace quillora {

namespace {

// bytes must stay unchanged until this returns, since the buffer points into them. The format is
// fixed and detection switched off, so Qt cannot pick a different decoder than the one the leading
// bytes called for.
QImage fromQtReader(const ByteBlock& bytes, const char* format) {
  // Read in place: a large picture's bytes are not copied for the decoder.
  const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  return decodeWith(reader);
}

}  // namespace

QImage decodeWith(QImageReader& reader) {
  notePictureDecode();
  return reader.read();
}

QImage decodePcxPicture(const ByteBlock& bytes) {
  notePictureDecode();
  auto decoded = decodePcx(bytes);
  if (!decoded) return {};
  QImage image(decoded->width, decoded->height, QImage::Format_RGB32);
  // Null here means the pixel memory could not be had.
  if (image.isNull()) return {};
  for (int y = 0; y < decoded->height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    // Both sides hold 0xAARRGGBB words, so rows are copied without conversion.
    std::copy_n(&decoded->argb[static_cast<std::size_t>(y) * decoded->width], decoded->width, row);
  }
  return image;
}

QImage decodePictureWithAlpha(const ByteBlock& bytes) {
  const PictureFormat format = sniffPictureFormat(bytes);
  QImage image = format == PictureFormat::Pcx ? decodePcxPicture(bytes)
                 : format == PictureFormat::None ? QImage()
                                                 : fromQtReader(bytes, decoderFormatName(format));
  if (image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

QImage decodeDrawablePicture(const ByteBlock& bytes) {
  // WebP is asked for first because the function above has no case for it.
  if (!isWebpPicture(bytes)) return decodePictureWithAlpha(bytes);
  QImage image = fromQtReader(bytes, decoderFormatName(PictureFileFormat::Webp));
  if (image.width() <= 0 || image.height() <= 0) return {};
  return image;
}

}  // namespace quillora
