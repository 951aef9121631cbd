/*
 * Turns picture bytes into bytes that fit a given file name, and finds a picture's pixel size,
 * from its header where that is enough. A chosen file is read, decoded, checked as a nine-patch
 * when the target name calls for it, then passed on unchanged or encoded in the format of the
 * name's extension. Each refusal returns with a text for the user and ok still false, so the bytes
 * count only when ok is true. No state is shared between calls.
 */
#include "pictures/picture_replacement_qt.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "preview/nine_patch.h"
#include "preview/picture_format.h"
#include "preview/picture_file_bytes.h"
#include "preview/picture_file_read_qt.h"
#include "project/encoding.h"

namespace quillora {
namespace {

// The last dot counts and stays in the result: "Bar.9.PNG" gives ".png", and a name without a dot
// gives an empty text. Only ASCII letters are lowered.
Text lowerExtension(const Text& name) {
  const std::size_t dot = name.rfind('.');
  Text extension = dot == Text::npos ? Text() : name.substr(dot);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

bool encode(const QImage& image, const char* format, int quality, ByteBlock& out) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format, quality)) return false;
  out.assign(data.begin(), data.end());
  return true;
}

QSize headerSize(const ByteBlock& start) {
  const PictureHeader header = readPictureHeader(start);
  return header.width > 0 ? QSize(header.width, header.height) : QSize();
}

}  // namespace

QSize picturePixelSize(const PictureSource& source) {
  ByteBlock start;
  if (source.content) {
    start.assign(source.content->begin(), source.content->begin() + std::min(source.content->size(), kPictureHeaderBytes));
  } else {
    start = readPictureFileStart(source.file).bytes;
  }
  if (const QSize size = headerSize(start); size.isValid()) return size;
  // No header reader for the format (an icon, PCX): the whole picture is decoded.
  const DecodedPicture decoded =
      decodePictureBytes(source.content ? *source.content : readPictureFileBytes(source.file).bytes);
  return decoded.image.isNull() ? QSize() : decoded.size;
}

PreparedPicture prepareChosenPicture(const FsPath& chosen, const Text& targetName) {
  PictureFileBytes file = readPictureFileBytes(chosen);
  PreparedPicture refused;
  switch (file.fault) {
    case PictureFileFault::None: return preparePicture(std::move(file.bytes), targetName);
    case PictureFileFault::Missing: refused.problem = "所选的文件已不存在"_text; break;
    case PictureFileFault::Unreadable: refused.problem = "无法读取所选的文件"_text; break;
    case PictureFileFault::TooLarge:
      // The shift turns bytes into whole MB: a limit of 3 << 20 bytes would be shown as 3.
      refused.problem = "所选的文件超过 "_text + std::to_string(kPictureReadLimit >> 20) + " MB 的读取上限"_text;
      break;
  }
  return refused;
}

PreparedPicture preparePicture(ByteBlock chosen, const Text& targetName) {
  PreparedPicture prepared;
  const DecodedPicture decoded = decodePictureBytes(chosen);
  // Tested before the null image below, so that the user is told the dimensions rather than that
  // the file is no picture.
  if (decoded.result == PictureReadResult::TooLarge) {
    prepared.problem = "所选的图片过大（"_text + std::to_string(decoded.size.width()) + "×"_text +
                       std::to_string(decoded.size.height()) + "），无法读取"_text;
    return prepared;
  }
  const QImage& image = decoded.image;
  if (image.isNull()) {
    prepared.problem = "所选的文件不是能读取的图片"_text;
    return prepared;
  }
  prepared.size = image.size();
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (isNinePatchName(targetName)) {
    // The border is read as one 32-bit value per pixel, hence the conversion to ARGB32. The stride
    // is passed in pixels, so the bytes per line are divided by 4.
    const NinePatch patch = analyseNinePatch(argb.width(), argb.height(), reinterpret_cast<const std::uint32_t*>(argb.constBits()),
                                             static_cast<std::size_t>(argb.bytesPerLine() / 4));
    if (patch.state != NinePatchState::Valid) {
      prepared.problem = "九宫格图片需要有效的边框："_text + patch.problem;
      return prepared;
    }
  }
  // The format comes from the bytes, not from the chosen file's name. It must be read before
  // keepOr, which may move chosen away.
  const PictureFileFormat given = readPictureHeader(chosen).format;
  const Text extension = lowerExtension(targetName);
  // A PNG chosen for "a.png" keeps its exact bytes, while a JPEG chosen for it is encoded from the
  // decoded pixels. As chosen may be moved from, this can run only once per call.
  auto keepOr = [&](PictureFileFormat wanted, int quality, const QImage& from) {
    if (given == wanted) {
      prepared.bytes = std::move(chosen);
      return true;
    }
    return encode(from, decoderFormatName(wanted), quality, prepared.bytes);
  };
  bool done = false;
  switch (const PictureFileFormat wanted = pictureFileFormatOfExtension(extension)) {
    case PictureFileFormat::Jpeg: {
      // JPEG holds no transparency: what shows through is white, as on a page.
      QImage flat(argb.size(), QImage::Format_RGB32);
      flat.fill(Qt::white);
      // The temporary painter ends with this statement, so the drawing is finished before flat is
      // encoded.
      QPainter(&flat).drawImage(0, 0, argb);
      done = keepOr(wanted, 95, flat);
      break;
    }
    case PictureFileFormat::Webp: done = keepOr(wanted, 100, argb); break;
    case PictureFileFormat::Png:
    case PictureFileFormat::Bmp: done = keepOr(wanted, -1, argb); break;
    case PictureFileFormat::Gif:
      // Qt reads GIF but does not write it, so only the kept bytes can succeed; the test on given
      // stops keepOr from trying to encode.
      done = given == PictureFileFormat::Gif && keepOr(wanted, -1, argb);
      if (!done) {
        prepared.problem = "GIF 图片只能换成 GIF 图片"_text;
        return prepared;
      }
      break;
    case PictureFileFormat::Unknown: break;
  }
  if (!done) {
    prepared.problem = "无法转换成该图片的格式"_text;
    return prepared;
  }
  prepared.ok = true;
  return prepared;
}

}  // namespace quillora
