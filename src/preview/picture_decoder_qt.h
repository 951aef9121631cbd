#pragma once
// Decoding picture bytes by their leading bytes alone, for the preview and for
// the pictures of a component's drawables.
#include <QImage>

#include "project/text.h"

class QImageReader;

namespace quillora {

// A null image when the bytes are of no known format, fail to decode or have
// no pixels. Transparency is kept as the file has it.
QImage decodePictureWithAlpha(const ByteBlock& bytes);

// The same, WebP included: a drawable's formats rather than a wallpaper's.
QImage decodeDrawablePicture(const ByteBlock& bytes);

// A PCX picture's pixels, opaque; null when the bytes do not decode.
QImage decodePcxPicture(const ByteBlock& bytes);
// What the reader reads: every picture decoded through Qt's readers goes here.
QImage decodeWith(QImageReader& reader);

}  // namespace quillora
