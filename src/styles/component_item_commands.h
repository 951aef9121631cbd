#pragma once
// The commands of the selector's item that are not about its entries: a
// component kept as an archive is expanded, a component without night values
// gets them from its day values.
namespace quillora {

class StylePage;
struct WindowServices;

// 展开: the selected archive becomes a folder of its name, which is then
// chosen; on failure the project stays as it was and the user is told why.
void expandComponentArchiveCommand(StylePage& page, WindowServices& shell);
// 创建夜间值: the selected component's theme_values.xml copied into its
// nightmode folder, then the night item chosen. Unsaved edits are settled
// first, so that what is copied is what the user kept.
void makeNightValues(StylePage& page, WindowServices& shell);

}  // namespace quillora
