#pragma once
// A picture as the bytes of a file of the given format, as a test writes it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string>

namespace quillora::test {

inline std::string encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
  return data.toStdString();
}

}  // namespace quillora::test
