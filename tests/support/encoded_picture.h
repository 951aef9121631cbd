#pragma once
// A picture as the bytes of a file of the given format, as a test writes it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <string>

namespace quillora::test {

inline std::string encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
  return data.toStdString();
}

// A PNG whose header claims a size (its CRC made right) over one pixel of data.
inline std::string pngClaiming(int w, int h) {
  std::string png = encoded(QImage(1, 1, QImage::Format_RGB32), "png");
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put32(16, static_cast<std::uint32_t>(w));
  put32(20, static_cast<std::uint32_t>(h));
  put32(29, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

}  // namespace quillora::test
