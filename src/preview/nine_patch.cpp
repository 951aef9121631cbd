/*
 * Judges a picture's one-pixel border. Each edge is read without its corners into runs of black
 * marks and a flag for colours that do not belong there; the four results, together with the
 * corners, then decide whether the border is missing, invalid or valid. A separate test looks at
 * the file name alone.
 */
#include "preview/nine_patch.h"

#include <functional>

#include "project/encoding.h"

namespace quillora {
namespace {

constexpr std::uint32_t kMark = 0xFF000000u;
constexpr std::uint32_t kLayoutBounds = 0xFFFF0000u;

enum class Edge { Top, Left, Bottom, Right };

struct EdgeRead {
  std::vector<NinePatchRun> runs;
  bool foreign = false;  // a pixel that is neither transparent nor a mark
};

// Goes one step past the end, where a transparent pixel is assumed, so that a run touching the end
// is closed too. With length 5 and marks at 3 and 4, the run opens at 3 and is stored at i = 5 as
// [3, 5).
EdgeRead readEdge(int length, const std::function<std::uint32_t(int)>& pixel, bool boundsAllowed) {
  EdgeRead read;
  int runStart = -1;
  for (int i = 0; i <= length; ++i) {
    const std::uint32_t p = i < length ? pixel(i) : 0;
    const bool mark = p == kMark;
    // Partly transparent pixels count as foreign too, since just alpha 0 passes.
    if (i < length && !mark && (p >> 24) != 0 && !(boundsAllowed && p == kLayoutBounds)) read.foreign = true;
    if (mark && runStart < 0) runStart = i;
    if (!mark && runStart >= 0) {
      read.runs.push_back({runStart, i});
      runStart = -1;
    }
  }
  return read;
}

}  // namespace

NinePatch analyseNinePatch(int width, int height, const std::uint32_t* argb, std::size_t stride) {
  NinePatch patch;
  // The smallest border leaves one pixel inside. The state stays Missing here, with a problem
  // text.
  if (width < 3 || height < 3 || !argb) {
    patch.problem = "图片不足 3×3 像素，放不下边框"_text;
    return patch;
  }
  auto at = [&](int x, int y) { return argb[static_cast<std::size_t>(y) * stride + x]; };
  const int innerW = width - 2, innerH = height - 2;
  // The shift by one skips the corner: in a picture 12 wide, i runs from 0 to 9 and reads x 1 to
  // 10.
  const EdgeRead top = readEdge(innerW, [&](int i) { return at(i + 1, 0); }, false);
  const EdgeRead left = readEdge(innerH, [&](int i) { return at(0, i + 1); }, false);
  const EdgeRead bottom = readEdge(innerW, [&](int i) { return at(i + 1, height - 1); }, true);
  const EdgeRead right = readEdge(innerH, [&](int i) { return at(width - 1, i + 1); }, true);
  patch.stretchX = top.runs;
  patch.stretchY = left.runs;
  patch.paddingX = bottom.runs;
  patch.paddingY = right.runs;
  const bool anyMark = !top.runs.empty() || !left.runs.empty() || !bottom.runs.empty() || !right.runs.empty();
  const bool cornersClear = (at(0, 0) >> 24) == 0 && (at(width - 1, 0) >> 24) == 0 &&
                            (at(0, height - 1) >> 24) == 0 && (at(width - 1, height - 1) >> 24) == 0;
  // Corners are not asked here: a picture with coloured corners but clear edges has no border
  // rather than a bad one.
  if (!anyMark && !top.foreign && !left.foreign && !bottom.foreign && !right.foreign) {
    patch.problem = "没有九宫格边框"_text;
    return patch;  // missing
  }
  // Invalid until the checks below pass; the first that fails names the problem. The runs are kept
  // either way.
  patch.state = NinePatchState::Invalid;
  if (top.foreign || left.foreign || bottom.foreign || right.foreign)
    patch.problem = "边框中有既非透明也非黑色的像素"_text;
  else if (!cornersClear)
    patch.problem = "边框的四角必须透明"_text;
  else if (top.runs.empty() || left.runs.empty())
    patch.problem = "上边和左边都必须标出拉伸区域"_text;
  else if (bottom.runs.size() > 1 || right.runs.size() > 1)
    patch.problem = "下边和右边的内容区域只能各有一段"_text;
  else
    patch.state = NinePatchState::Valid;
  return patch;
}

bool isNinePatchName(const Text& name) {
  // Six is the length of ".9.png"; without this check the subtraction below would wrap around.
  if (name.size() < 6) return false;
  Text end = name.substr(name.size() - 6);
  for (char& c : end)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return end == ".9.png";
}

}  // namespace quillora
