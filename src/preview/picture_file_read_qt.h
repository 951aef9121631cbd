#pragma once
// Reading a picture file for showing it: recognised by its leading bytes,
// streamed from the file into the decoder (the file's bytes are never held
// whole beside the pixels), and kept at the sizes it is shown at. Safe to call
// on any thread.
#include <QImage>
#include <cstdint>

#include "project/paths.h"

namespace quillora {

// The most pixel memory one picture may take while it is decoded: a picture
// beyond it is said to be too large rather than decoded.
inline constexpr std::uint64_t kPictureAllocationBound = std::uint64_t{1} << 30;

struct PictureReadOptions {
  // The top-left part kept at its own pixel size; what a surface that draws
  // pictures unscaled can show. Empty: none.
  QSize detailBound{2048, 2048};
  // The whole picture, reduced (never enlarged) to fit within this keeping its
  // aspect ratio; what a surface that fits pictures can show. Empty: none.
  QSize overviewBound{2048, 2048};
  bool keepAlpha = false;   // otherwise every pixel keeps its colour, opaque
  bool acceptWebp = false;  // WebP is a drawable's format, never a wallpaper's
  std::uint64_t allocationBound = kPictureAllocationBound;
};

enum class PictureReadResult { Decoded, Missing, Undecodable, TooLarge };

struct PictureFileRead {
  PictureReadResult result = PictureReadResult::Missing;
  QSize fullSize;  // the picture's own size, when its header could be read
  QImage detail;   // null unless decoded and asked for
  QImage overview;
};

PictureFileRead readPictureFile(const FsPath& file, const PictureReadOptions& options = {});

// Picture bytes already in memory (a drawable's formats, WebP included),
// decoded whole with their transparency under the same bound: TooLarge when
// their header says they exceed it, rather than a refusal without a word.
struct DecodedPicture {
  PictureReadResult result = PictureReadResult::Undecodable;
  QImage image;  // null unless Decoded
  QSize size;    // the picture's own size, when its header says it or it decoded
};
DecodedPicture decodePictureBytes(const ByteBlock& bytes, std::uint64_t allocationBound = kPictureAllocationBound);

// The size of a picture when it is reduced to fit within bound; its own size
// when it already fits.
QSize reducedToFit(QSize size, QSize bound);

}  // namespace quillora
