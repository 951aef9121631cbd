#pragma once
// What the picture benchmarks share: the process's peak memory, and the peer
// they are set against, a picture file read and decoded whole on the calling
// thread as a plain viewer does.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <cstdio>
#include <string>

namespace quillora::bench {

inline long peakKiB() {
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Prints "RESULT seconds peakKiB WxH"; 1 when the file does not decode.
inline int decodeWhole(const std::string& file) {
  QElapsedTimer clock;
  clock.start();
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) return 1;
  const QByteArray bytes = in.readAll();
  QImageReader::setAllocationLimit(1024);
  const QImage image = QImage::fromData(bytes);
  const double seconds = clock.nsecsElapsed() / 1e9;
  std::printf("RESULT %.6f %ld %dx%d\n", seconds, peakKiB(), image.width(), image.height());
  return image.isNull() ? 1 : 0;
}

}  // namespace quillora::bench
