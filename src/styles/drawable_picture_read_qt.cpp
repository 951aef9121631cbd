#include "styles/drawable_picture_read_qt.h"

#include "preview/nine_patch.h"
#include "preview/picture_decoder_qt.h"
#include "preview/picture_thumbnail_qt.h"
#include "project/files.h"
#include "styles/drawable_picture.h"

namespace quillora {
namespace {

// A drawable is an icon or a small piece of a screen: a file beyond this is
// no picture worth reading to show beside a value.
constexpr std::size_t kDrawableReadLimit = std::size_t{16} << 20;

}  // namespace

QImage readDrawablePicture(const FsPath& componentFolder, const Text& value) {
  return readDrawablePicture(std::vector<FsPath>{componentFolder}, value);
}

QImage readDrawablePicture(const std::vector<FsPath>& folders, const Text& value) {
  const std::optional<FsPath> file = findDrawablePicture(folders, value);
  if (!file) return {};
  const ByteBlock bytes = readWholeFile(*file, kDrawableReadLimit);
  const QImage image = decodeDrawablePicture(bytes);
  // The whole path ends as its name does.
  return isNinePatchName(fromFsName(*file)) ? withoutNinePatchBorder(image) : image;
}

}  // namespace quillora
