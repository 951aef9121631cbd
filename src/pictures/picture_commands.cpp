/*
 * Carries out what the picture page asks for, as free functions that are handed the page, the
 * style page and the window's services on each call. An edit is written as a row with the item
 * before and after it and goes through page.changePictures(); no item before means adding, no item
 * after means deleting. A file chosen to replace or add is prepared on a worker first, and
 * finishReplacing() or finishAdding() then looks at the page afresh, because it may have changed
 * meanwhile. Which pictures are loaded follows from comparing the style page's component folder
 * with the page's own and from the page's stale mark.
 */
#include "pictures/picture_commands.h"

#include <QSize>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "pictures/chosen_picture_queue_qt.h"
#include "pictures/picture_exports_qt.h"
#include "pictures/picture_page.h"
#include "pictures/picture_replacement_qt.h"
#include "pictures/picture_viewer_window.h"
#include "project/encoding.h"
#include "shell/qt_text_qt.h"
#include "styles/component_list.h"
#include "styles/drawable_picture.h"
#include "styles/style_page.h"

namespace quillora {
namespace {

constexpr std::string_view kDrawablePrefix = "@drawable/";

struct LoadedComponent {
  FsPath folder;
  Text name;
  std::vector<FsPath> pictureFolders;  // where its drawables are looked for, in order
};

// The component whose entries the style page shows: a folder, or its night
// values (the same folder's pictures, the night ones first); an archive not
// expanded yet has no pictures to show.
std::optional<LoadedComponent> loadedComponent(const StylePage* style, const WindowServices& shell) {
  if (!style) return std::nullopt;
  const std::optional<ComponentItem> item = style->loadedComponent();
  if (!item || (item->kind != ComponentItemKind::Folder && item->kind != ComponentItemKind::Night)) return std::nullopt;
  const FsPath project = toFsPath(shell.state.projectFolder);
  return LoadedComponent{componentPath(project, *item), item->shownName, componentPictureFolders(project, *item)};
}

// Maps a drawable's name to the entries that use it, in entry order: entries a and b that both
// hold "@drawable/icon" give icon -> {a, b}. Entries with other values are left out, and a null
// style page gives an empty map.
std::map<Text, std::vector<Text>> drawableNaming(const StylePage* style) {
  std::map<Text, std::vector<Text>> naming;
  if (!style) return naming;
  for (const StyleEntry& entry : style->entries())
    if (std::string_view(entry.value).starts_with(kDrawablePrefix))
      naming[entry.value.substr(kDrawablePrefix.size())].push_back(entry.name);
  return naming;
}

// Reloads without asking whether it is needed. showPictures() clears the undo history and the
// queue of chosen files, so callers first make sure the page holds another component or is stale.
// With no component it passes an empty folder and an empty set, which empties the page.
void loadPicturePage(PicturePage& page, const StylePage* style, WindowServices& shell) {
  const std::optional<LoadedComponent> component = loadedComponent(style, shell);
  page.showPictures(component ? component->folder : FsPath(), component ? component->name : Text(),
                    component ? loadPictureSet(component->folder) : PictureSet{}, drawableNaming(style));
}

// The common guard of the commands: row is a row of the model, and the -1 of an empty selection
// fails here with a warning. The word in what is the verb set into that message.
bool checkRow(const PicturePage& page, WindowServices& shell, int row, const Text& caption, const Text& what) {
  if (row >= 0 && row < page.pictureCount()) return true;
  shell.dialogs.warning(caption, "请先选择要"_text + what + "的图片！"_text);
  return false;
}

Text sizeText(QSize size) { return std::to_string(size.width()) + "×"_text + std::to_string(size.height()); }

Text shownName(const PictureItem& item) { return fromFsName(item.path.name()); }

// An empty result means that no file was chosen, and callers then do nothing.
Text chooseFile(WindowServices& shell, const Text& title) {
  FileDialogRequest request;
  request.title = title;
  request.filterName = "图片"_text;
  request.filterPattern = "*.png *.9.png *.jpg *.jpeg *.webp *.gif *.bmp";
  return shell.dialogs.openFile(request);
}

}  // namespace

void syncPicturePage(PicturePage& page, const StylePage* style, WindowServices& shell) {
  const std::optional<LoadedComponent> component = loadedComponent(style, shell);
  const FsPath target = component ? component->folder : FsPath();
  // Loading again would throw away unsaved edits and the undo history, so an unchanged component
  // returns here. With no component both folders are empty and also count as equal.
  if (target == page.componentFolder() && !page.stale()) return;
  if (shell.isPageShown(&page)) {
    loadPicturePage(page, style, shell);
    return;
  }
  // Not shown: what it held is dropped now (the question has been asked), and
  // the new component's pictures are read once the page is shown.
  page.dropPictures();
}

void showPicturePage(PicturePage& page, const StylePage* style, WindowServices& shell) {
  const std::optional<LoadedComponent> component = loadedComponent(style, shell);
  // The stale mark is needed beside the folder: dropPictures() empties the page's folder, so with
  // no component the two folders would match and the page would never leave its dropped state.
  if (page.stale() || (component ? component->folder : FsPath()) != page.componentFolder()) {
    loadPicturePage(page, style, shell);
    return;
  }
  // Same pictures, but entry values may have been edited since, so the naming is refreshed and the
  // edits on the page stay.
  page.setNamingEntries(drawableNaming(style));
}

namespace {

// The row a picture chosen earlier stands at now: it may have moved, been
// renamed or replaced meanwhile; -1 when it is gone.
int rowNow(const PicturePage& page, const PictureItem& chosen, int rowThen) {
  // The usual case, nothing moved. The count is checked first because deletions may have left
  // fewer rows than rowThen.
  if (rowThen < page.pictureCount() && page.pictureAt(rowThen) == chosen) return rowThen;
  for (int i = 0; i < page.pictureCount(); ++i) {
    const PictureItem& item = page.pictureAt(i);
    if (item == chosen) return i;
    // Renaming changes the path and replacing changes the content, but neither touches original,
    // so a picture that has one is followed by it. An added picture has none and is known by its
    // content block, compared as a pointer and not byte by byte.
    if (chosen.original.empty() ? item.original.empty() && item.content == chosen.content : item.original == chosen.original)
      return i;
  }
  // Reached, for example, by an added picture that was replaced since: it holds a new block and
  // has no original, so its path is what is left to find it by.
  return page.rowOfPath(chosen.path);
}

// Second half of replacePicture(), run when the worker's result is back. rowThen, chosenFor and
// sizeThen describe the page as it was when the file was chosen, so they serve to find the picture
// again and not as its present state.
void finishReplacing(PicturePage& page, WindowServices& shell, int rowThen, const PictureItem& chosenFor, QSize sizeThen,
                     ChosenPicture chosen) {
  const Text caption = "替换图片"_text;
  const PreparedPicture& prepared = chosen.prepared;
  if (!prepared.ok) {
    shell.dialogs.warning(caption, prepared.problem);
    return;
  }
  const int row = rowNow(page, chosenFor, rowThen);
  if (row < 0) {
    shell.dialogs.warning(caption, "要替换的图片"_text + shownName(chosenFor) + "已不在此页"_text);
    return;
  }
  // A copy, since it becomes the "before" side of the change that undo returns to.
  const PictureItem item = page.pictureAt(row);
  // The tile's size if it was known, else the one the worker read. Both can be invalid, and then
  // no size question is asked.
  QSize old = sizeThen.isValid() ? sizeThen : chosen.replacedSize;
  // Replaced meanwhile: the size is of the picture it holds now, known without reading.
  if (item.content != chosenFor.content) {
    old = page.pixelSize(row);
    // The tile may not know the size of the new bytes yet, but these are in memory, so their size
    // can be had without touching a file.
    if (!old.isValid() && item.content) old = picturePixelSize(PictureSource{FsPath(), item.content});
  }
  // A picture of 96×96 replaced by one of 144×96 asks first; equal sizes go straight on. Declining
  // leaves the page as it was.
  if (old.isValid() && old != prepared.size &&
      !shell.dialogs.question(caption, "新图片的大小为 "_text + sizeText(prepared.size) + "，原图片为 "_text + sizeText(old) +
                                            "，两者不同。仍要替换吗？"_text,
                              true))
    return;
  // The path is kept, so the picture holds its name and folder whatever the chosen file was
  // called. The bytes are moved out last because prepared refers into chosen and its size is read
  // above.
  PictureItem after = item;
  after.content = std::make_shared<const ByteBlock>(std::move(chosen.prepared.bytes));
  page.changePictures({row, item, after}, caption + " " + shownName(item));
}

void finishAdding(PicturePage& page, WindowServices& shell, const FsPath& relative, ChosenPicture chosen) {
  const Text caption = "添加图片"_text;
  if (!chosen.prepared.ok) {
    shell.dialogs.warning(caption, chosen.prepared.problem);
    return;
  }
  const Text name = fromFsName(relative.name());
  // Another picture took the name meanwhile.
  if (page.rowOfPath(relative) >= 0) {
    shell.dialogs.warning(caption, "该目录中已有名为"_text + name + "的图片"_text);
    return;
  }
  // The empty first path says that there is no original, which is how rowNow() later tells an
  // added picture from one that came with the set.
  const PictureItem item{FsPath(), relative, 0, std::make_shared<const ByteBlock>(std::move(chosen.prepared.bytes))};
  // A row equal to the count appends: with 5 pictures, rows 0 to 4, the new one becomes row 5.
  // Undo has no item to put back, hence the nullopt.
  page.changePictures({page.pictureCount(), std::nullopt, item}, caption + " " + name);
}

}  // namespace

// The chosen file is read and made ready on a worker; its questions come when
// it is back, about the picture it was chosen for.
void replacePicture(PicturePage& page, WindowServices& shell, int row, const Text& chosenFile) {
  if (!checkRow(page, shell, row, "替换图片"_text, "替换"_text)) return;
  // Copied because the page may change before the worker is done, while rowNow() needs the picture
  // as it was at the time of choosing.
  const PictureItem item = page.pictureAt(row);
  const QSize known = page.pixelSize(row);
  // The size of the picture replaced: from its tile, else read from its header on the worker.
  std::optional<PictureSource> old;
  // Left empty when the tile knows the size, which spares the worker a read.
  if (!known.isValid()) old = currentPictureSource(page.pictures(), item);
  // The first function runs on the worker and holds copies alone, with no access to the page. The
  // second one gets the page and shell by reference, and there the page's state is read again.
  page.chosenPictures().add(
      [file = toFsPath(chosenFile), name = shownName(item), old] {
        ChosenPicture chosen{prepareChosenPicture(file, name), QSize()};
        // A file that could not be prepared ends in a warning, so the old size would not be used.
        if (chosen.prepared.ok && old) chosen.replacedSize = picturePixelSize(*old);
        return chosen;
      },
      [&page, &shell, row, item, known](ChosenPicture chosen) {
        finishReplacing(page, shell, row, item, known, std::move(chosen));
      });
}

void addPicture(PicturePage& page, WindowServices& shell, const Text& chosenFile, const Text& folderLabel) {
  const Text caption = "添加图片"_text;
  if (page.componentFolder().empty()) {
    shell.dialogs.warning(caption, "请先在“样式编辑”页选择项目！"_text);
    return;
  }
  const FsPath name = toFsPath(chosenFile).name();
  // The chosen file gives the name and the label gives the folder: a.png added under a label
  // becomes that label's drawable folder followed by "/a.png".
  const FsPath relative = drawableFolderFor(folderLabel) + "/" + name;
  // A picture of that name in that folder is replaced instead, with its questions.
  if (const int existing = page.rowOfPath(relative); existing >= 0) {
    replacePicture(page, shell, existing, chosenFile);
    return;
  }
  // The relative path is fixed now, so choosing another folder in the box while the worker runs
  // does not move the picture.
  page.chosenPictures().add(
      [file = toFsPath(chosenFile), shown = fromFsName(name)] {
        return ChosenPicture{prepareChosenPicture(file, shown), QSize()};
      },
      [&page, &shell, relative](ChosenPicture chosen) { finishAdding(page, shell, relative, std::move(chosen)); });
}

void exportPicture(PicturePage& page, WindowServices& shell, int row) {
  const Text caption = "导出图片"_text;
  if (!checkRow(page, shell, row, caption, "导出"_text)) return;
  const Text name = shownName(page.pictureAt(row));
  FileDialogRequest request;
  request.title = caption;
  request.fileName = name;
  // The last dot decides: "a.9.png" gives the filter "*.png" and the suffix "png", while a name
  // without a dot gives "*" and no suffix.
  const std::size_t dot = name.rfind('.');
  request.filterName = "图片"_text;
  request.filterPattern = dot == Text::npos ? "*" : "*" + name.substr(dot);
  request.defaultSuffix = dot == Text::npos ? Text() : name.substr(dot + 1);
  const Text chosen = shell.dialogs.saveFile(request);
  // The dialog was cancelled.
  if (chosen.empty()) return;
  // Taken now, as the tile shows it; read and written on a worker.
  page.exports().start(takePictureForExport(page.pictures(), page.pictureAt(row), toFsPath(chosen)),
                       [&shell, caption, chosen](bool written) {
                         // A successful export is not announced.
                         if (!written) shell.dialogs.error(caption, "导出"_text + chosen + "失败！"_text);
                       });
}

void deletePicture(PicturePage& page, WindowServices& shell, int row) {
  const Text caption = "删除图片"_text;
  if (!checkRow(page, shell, row, caption, "删除"_text)) return;
  const PictureItem item = page.pictureAt(row);
  // The question shows the path within the component and not just the name, since pictures in
  // different folders can share a name.
  if (!shell.dialogs.question(caption, "确认要删除图片"_text + fromFsName(item.path) + "吗？"_text, true)) return;
  page.changePictures({row, item, std::nullopt}, caption + " " + shownName(item));
}

void renamePicture(PicturePage& page, WindowServices& shell, int row, const Text& newName) {
  const Text caption = "重命名图片"_text;
  if (!checkRow(page, shell, row, caption, "重命名"_text)) return;
  const PictureItem item = page.pictureAt(row);
  const FsPath name = toFsPath(newName);
  // Confirming the old name is no edit and must not add an undo step.
  if (name == item.path.name()) return;
  // Lower-cased, so "A.PNG" may become "a.png". ".9.png" counts as one extension, so "a.9.png"
  // cannot become "a.png", which would turn a nine-patch into a plain picture.
  auto extensionOf = [](const FsPath& n) {
    const std::string lower = n.asciiLower().bytes();
    if (lower.ends_with(".9.png")) return std::string(".9.png");
    const std::size_t dot = lower.rfind('.');
    return dot == std::string::npos ? std::string() : lower.substr(dot);
  };
  Text problem;
  const std::string& bytes = name.bytes();
  // A slash would move the picture to another folder, and the folder joined on below is meant to
  // stay the same.
  if (bytes.empty() || bytes == "." || bytes == ".." || bytes.find('/') != std::string::npos || bytes.front() == '.')
    problem = "图片名不能为空，也不能含有“/”或以“.”开头"_text;
  else if (extensionOf(name) != extensionOf(item.path.name()))
    problem = "重命名不能改变图片的扩展名"_text;
  const FsPath folder = item.path.parent();
  const FsPath relative = folder / name;
  // Looked at once the name itself is acceptable, so that an earlier problem is not overwritten.
  if (problem.empty() && hasPicturePath(page.pictures(), relative, row))
    problem = "该目录中已有名为"_text + newName + "的图片"_text;
  if (!problem.empty()) {
    shell.dialogs.warning(caption, problem);
    return;
  }
  // Path aside, everything is carried over, including original, by which rowNow() still finds the
  // picture after the rename.
  PictureItem after = item;
  after.path = relative;
  page.changePictures({row, item, after}, caption + " " + newName);
}

bool savePictures(PicturePage& page, WindowServices& shell) {
  // Nothing to save counts as success and shows no message, so a caller can go on.
  if (!page.hasUnsavedEdits()) return true;
  const PictureSaveOutcome outcome = page.savePictures();
  const Text where = page.componentName();
  if (!outcome.ok) {
    shell.dialogs.error("保存"_text, "保存图片"_text + fromFsName(outcome.failed) + "失败！"_text);
    return false;
  }
  shell.dialogs.information("保存"_text, "保存"_text + where + "的图片成功！"_text);
  return true;
}

void openPictureViewer(PicturePage& page, int row) {
  // Silent, unlike the other commands: a double click beside the tiles arrives here with no row.
  if (row < 0 || row >= page.pictureCount()) return;
  const PictureItem& item = page.pictureAt(row);
  auto* viewer = new PictureViewerWindow(page.window(), shownName(item), currentPictureSource(page.pictures(), item));
  viewer->show();
}

void chooseReplacingPicture(PicturePage& page, WindowServices& shell) {
  const int row = page.selectedRow();
  // Checked before the dialog opens, so that nobody picks a file in vain; replacePicture() checks
  // again for its other callers.
  if (!checkRow(page, shell, row, "替换图片"_text, "替换"_text)) return;
  const Text file = chooseFile(shell, "选择替换的图片"_text);
  if (!file.empty()) replacePicture(page, shell, row, file);
}

void chooseAddedPicture(PicturePage& page, WindowServices& shell) {
  // The empty file name is never looked at: addPicture() stops at the missing component and shows
  // its warning.
  if (page.componentFolder().empty()) return addPicture(page, shell, Text(), Text());
  const Text file = chooseFile(shell, "选择要添加的图片"_text);
  if (!file.empty()) addPicture(page, shell, file, page.addFolderLabel());
}

void beginRenamingPicture(PicturePage& page, WindowServices& shell) {
  const int row = page.selectedRow();
  // Starts the editor and returns. The typed name comes back later through the page's
  // renameRequested signal.
  if (checkRow(page, shell, row, "重命名图片"_text, "重命名"_text)) page.editName(row);
}

void takeDroppedPictures(PicturePage& page, WindowServices& shell, int row, const QStringList& files) {
  // The list must not be empty here, which the page's event filter ensures before it reports a
  // drop.
  if (row >= 0) return replacePicture(page, shell, row, fromQString(files.first()));
  for (const QString& file : files) addPicture(page, shell, fromQString(file), page.addFolderLabel());
}

void openPictureOfEntry(PicturePage& page, const StylePage& style, WindowServices& shell, int entryIndex) {
  if (entryIndex < 0 || entryIndex >= style.entryCount()) return;
  const StyleEntry entry = style.entryAt(entryIndex);
  if (!std::string_view(entry.value).starts_with(kDrawablePrefix)) return;
  shell.showPage(&page);
  // The page must hold this component's pictures before rows are looked up; otherwise the search
  // below would run over an old or dropped set.
  showPicturePage(page, &style, shell);
  int row = -1;
  const std::optional<LoadedComponent> component = loadedComponent(&style, shell);
  const FsPath& folder = page.componentFolder();
  const std::vector<FsPath> folders = component ? component->pictureFolders : std::vector<FsPath>{folder};
  // The file found is a full path, while the page knows paths within its folder: with folder
  // "/p/c", the file "/p/c/x/icon.png" is looked up as "x/icon.png". A file found outside the
  // folder has no tile here and leaves row at -1.
  if (const std::optional<FsPath> file = findDrawablePicture(folders, entry.value))
    if (const std::string inside = (folder + "/").bytes(); file->bytes().starts_with(inside))
      row = page.rowOfPath(FsPath(file->bytes().substr(inside.size())));
  // Second attempt, by name among the page's own items. It also finds pictures added or renamed
  // but not saved yet, which a search on disk cannot; the first match wins.
  const Text wanted = entry.value.substr(kDrawablePrefix.size());
  for (int i = 0; row < 0 && i < page.pictureCount(); ++i)
    if (drawableNameOf(page.pictureAt(i).path.name()) == wanted) row = i;
  // A row still at -1 clears the selection, and the page stays in front.
  page.showTile(row);
}

// Brings the style page forward first, then lets it find the entry by name.
void showEntryNamingPicture(StylePage& style, WindowServices& shell, const Text& entryName) {
  shell.showPage(&style);
  style.showEntryNamed(entryName);
}

}  // namespace quillora
