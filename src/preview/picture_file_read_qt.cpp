/*
 * Reads a picture from a file or from bytes and hands back pixels within given bounds. The format
 * comes from the leading bytes, and the size a header states is checked before decoding. For
 * files, a JPEG is decoded separately for the detail and the overview, while other formats are
 * decoded whole and then cut and reduced. Both ways use the same helpers for the sizes, so the
 * parts come out alike.
 */
#include "preview/picture_file_read_qt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cerrno>

#include "preview/picture_decode_watch.h"
#include "preview/picture_decoder_qt.h"
#include "preview/picture_format.h"
#include "project/file_descriptor.h"
#include "project/files.h"

namespace quillora {
namespace {

// Reckons 4 bytes a pixel: 10000 × 10000 needs 400,000,000 bytes. An unknown size passes, leaving
// the decoder's own limit to stop it.
bool overBound(QSize size, std::uint64_t bound) {
  return size.isValid() && std::uint64_t(size.width()) * std::uint64_t(size.height()) * 4 > bound;
}

// Qt's own limit is in whole MiB and counts the image it allocates; ours is
// checked against the header first, so Qt's stands just above it.
int qtAllocationLimitMiB(std::uint64_t bound) { return static_cast<int>(std::min<std::uint64_t>(bound >> 20, 1 << 20)) + 1; }

// The whole file is loaded, so its size is checked first. A null image stands for a failure of any
// kind here.
QImage fromPcx(int fd, const struct stat& info) {
  if (static_cast<std::uint64_t>(info.st_size) > kPictureReadLimit) return {};
  ByteBlock bytes(static_cast<std::size_t>(info.st_size));
  if (!bytes.empty() && !readAt(fd, 0, bytes.data(), bytes.size())) return {};
  return decodePcxPicture(bytes);
}

QImage finished(QImage image, bool keepAlpha) {
  if (image.isNull() || keepAlpha) return image;
  // Dropping the alpha channel keeps each pixel's own colour.
  return std::move(image).convertToFormat(QImage::Format_RGB32);
}

// The detail is the top left part, not a reduction: 5000 × 3000 within 4096 × 4096 gives 4096 ×
// 3000.
QRect detailRect(QSize full, QSize bound) {
  return QRect(0, 0, std::min(full.width(), bound.width()), std::min(full.height(), bound.height()));
}

// The parts asked for, cut and reduced from the whole decoded picture.
void takeParts(PictureFileRead& out, QImage full, const PictureReadOptions& options) {
  const QSize size = full.size();
  // An empty bound means that this part is not wanted.
  if (!options.detailBound.isEmpty()) {
    const QRect rect = detailRect(size, options.detailBound);
    out.detail = finished(rect.size() == size ? full : full.copy(rect), options.keepAlpha);
  }
  if (!options.overviewBound.isEmpty()) {
    const QSize reduced = reducedToFit(size, options.overviewBound);
    // When nothing has to be reduced and the detail is already the whole picture, the overview
    // shares its pixels instead of converting them again.
    out.overview = reduced == size ? (out.detail.size() == size ? out.detail : finished(full, options.keepAlpha))
                                   : finished(full.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                              options.keepAlpha);
  }
}

// JPEG decodes a part, or a reduced picture, without decoding the whole at
// its own size first: two passes over the file cost less than one full picture.
bool readJpegParts(PictureFileRead& out, QFile& file, const PictureReadOptions& options) {
  // Needs fullSize set and not empty. Returns false as soon as a part fails, which may leave the
  // other one filled; the caller clears both.
  const QSize size = out.fullSize;
  auto pass = [&](auto configure) {
    // Earlier reads have moved the file position, and a new reader starts where the file stands.
    file.seek(0);
    QImageReader reader(&file, decoderFormatName(PictureFormat::Jpeg));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(qtAllocationLimitMiB(options.allocationBound));
    configure(reader);
    return finished(decodeWith(reader), options.keepAlpha);
  };
  if (!options.detailBound.isEmpty()) {
    const QRect rect = detailRect(size, options.detailBound);
    out.detail = pass([&](QImageReader& r) { if (rect.size() != size) r.setClipRect(rect); });
    // A null image has size 0 × 0, so this catches a failed decode as well as a part of the wrong
    // size.
    if (out.detail.size() != rect.size()) return false;
  }
  if (!options.overviewBound.isEmpty()) {
    const QSize reduced = reducedToFit(size, options.overviewBound);
    if (reduced == size && out.detail.size() == size) {
      out.overview = out.detail;
    } else {
      out.overview = pass([&](QImageReader& r) { if (reduced != size) r.setScaledSize(reduced); });
      if (out.overview.size() != reduced) return false;
    }
  }
  return true;
}

}  // namespace

// Never enlarges. 1000 × 500 within 64 × 64 becomes 64 × 32; 10000 × 10 would become 64 × 0, so
// each side is raised to at least 1.
QSize reducedToFit(QSize size, QSize bound) {
  if (size.isEmpty() || bound.isEmpty()) return size;
  if (size.width() <= bound.width() && size.height() <= bound.height()) return size;
  return size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The size is taken from the header first, so a picture beyond the bound is refused with its size
// known but nothing decoded. If decoding fails, that size stays in the result.
DecodedPicture decodePictureBytes(const ByteBlock& bytes, std::uint64_t allocationBound) {
  DecodedPicture out;
  const PictureHeader header =
      readPictureHeader(ByteBlock(bytes.begin(), bytes.begin() + std::min(bytes.size(), kPictureHeaderBytes)));
  if (header.width > 0) out.size = QSize(header.width, header.height);
  if (overBound(out.size, allocationBound)) {
    out.result = PictureReadResult::TooLarge;
    return out;
  }
  // The limit is the toolkit's own, one for every reader: the same value as every read here sets.
  QImageReader::setAllocationLimit(qtAllocationLimitMiB(allocationBound));
  out.image = decodeDrawablePicture(bytes);
  if (out.image.isNull()) return out;
  // The decoded picture has the last word on its size, whatever the header said.
  out.size = out.image.size();
  out.result = PictureReadResult::Decoded;
  return out;
}

// Opens the file once and does everything through that descriptor, so the check, the format test
// and the decoding concern the same file even if the path is replaced meanwhile.
PictureFileRead readPictureFile(const FsPath& path, const PictureReadOptions& options) {
  PictureFileRead out;
  notePictureRead(path);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    out.result = errno == ENOENT || errno == ENOTDIR ? PictureReadResult::Missing : PictureReadResult::Undecodable;
    return out;
  }
  // Holds for the early returns below unless they set something else.
  out.result = PictureReadResult::Undecodable;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return out;
  ByteBlock head(16);
  // pread leaves the file position alone, so the reader further down still starts at the first
  // byte. A failed read leaves head empty.
  const ssize_t got = ::pread(fd.get(), head.data(), head.size(), 0);
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const PictureFormat format = sniffPictureFormat(head);
  // WebP is not among the formats sniffed, so it is tested separately, and just for callers that
  // accept it.
  const bool webp = options.acceptWebp && format == PictureFormat::None && isWebpPicture(head);

  QImage full;
  if (format == PictureFormat::Pcx) {
    full = fromPcx(fd.get(), info);
    out.fullSize = full.size();
  } else if (format != PictureFormat::None || webp) {
    QFile file;
    // The descriptor stays with fd, which closes it; were the QFile to close it too, it would be
    // closed twice.
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return out;
    const char* name = webp ? decoderFormatName(PictureFileFormat::Webp) : decoderFormatName(format);
    QImageReader reader(&file, name);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(qtAllocationLimitMiB(options.allocationBound));
    // Asks for the size without decoding the pixels, so the bound can be applied in time.
    out.fullSize = reader.size();
    if (overBound(out.fullSize, options.allocationBound)) {
      out.result = PictureReadResult::TooLarge;
      return out;
    }
    // Without a known size the parts cannot be worked out, so such a JPEG takes the whole decode
    // below.
    if (format == PictureFormat::Jpeg && !out.fullSize.isEmpty()) {
      // Either both wanted parts succeed or neither is returned.
      if (readJpegParts(out, file, options)) out.result = PictureReadResult::Decoded;
      else out.detail = out.overview = QImage();
      return out;
    }
    full = decodeWith(reader);
    if (!full.isNull()) out.fullSize = full.size();
  }
  // A null image measures 0 × 0, so failed decodes end here, still marked Undecodable.
  if (full.width() <= 0 || full.height() <= 0) return out;
  takeParts(out, std::move(full), options);
  out.result = PictureReadResult::Decoded;
  return out;
}

}  // namespace quillora
