#pragma once
// The program's widget style: the toolkit's own, but the menu bar's overflow
// button reads its icon when the icon is first drawn. Read when the bar is
// made, that one picture loaded every image format plugin before the first
// window could show.
class QStyle;

namespace quillora {

// The style to give QApplication::setStyle; built on the style the toolkit
// chose (or the one named with -style).
QStyle* makeApplicationStyle();

}  // namespace quillora
