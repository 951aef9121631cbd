#include "pictures/picture_commands.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <map>
#include <memory>
#include <string_view>

#include "app/main_window.h"
#include "app/unsaved_edits_commands.h"
#include "pictures/picture_page.h"
#include "pictures/picture_replacement_qt.h"
#include "pictures/picture_tile_model_qt.h"
#include "pictures/picture_undo_qt.h"
#include "pictures/picture_viewer_window.h"
#include "project/encoding.h"
#include "project/files.h"
#include "shell/qt_text_qt.h"
#include "shell/widgets_qt.h"
#include "styles/component_list.h"
#include "styles/drawable_picture.h"
#include "styles/entry_list_model_qt.h"
#include "styles/entry_list_qt.h"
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
std::optional<LoadedComponent> loadedComponent(MainWindow& window) {
  StylePage* style = window.builtStylePage();
  if (!style) return std::nullopt;
  const std::optional<ComponentItem> item = style->loadedComponent();
  if (!item || (item->kind != ComponentItemKind::Folder && item->kind != ComponentItemKind::Night)) return std::nullopt;
  const FsPath project = toFsPath(window.state.projectFolder);
  return LoadedComponent{componentPath(project, *item), item->shownName, componentPictureFolders(project, *item)};
}

std::map<Text, std::vector<Text>> drawableNaming(MainWindow& window) {
  std::map<Text, std::vector<Text>> naming;
  StylePage* style = window.builtStylePage();
  if (!style) return naming;
  for (const StyleEntry& entry : style->entries())
    if (std::string_view(entry.value).starts_with(kDrawablePrefix))
      naming[entry.value.substr(kDrawablePrefix.size())].push_back(entry.name);
  return naming;
}

void showEntriesOfSelection(PicturePage& page) {
  const int row = page.selectedRow();
  const std::vector<Text> entries = row < 0 ? std::vector<Text>{} : page.tiles->entriesNaming(row);
  QString text;
  for (const Text& entry : entries) {
    const QString name = toQString(entry).toHtmlEscaped();
    text += (text.isEmpty() ? QStringLiteral("引用它的条目：") : QStringLiteral("、")) +
            QStringLiteral("<a href=\"%1\">%2</a>").arg(QString::fromLatin1(QByteArray::fromStdString(entry).toHex()), name);
  }
  page.标签图片条目->setText(text);
}

void loadPicturePage(MainWindow& window) {
  PicturePage& page = *window.页图片();
  page.stale = false;
  page.undoStack->clear();
  const std::optional<LoadedComponent> component = loadedComponent(window);
  page.componentFolder = component ? component->folder : FsPath();
  page.componentName = component ? component->name : Text();
  page.tiles->load(component ? loadPictureSet(component->folder) : PictureSet{});
  page.tiles->setNamingEntries(drawableNaming(window));
  page.标签图片组件->setText(toQString(component ? "* 图片："_text + component->name + "（"_text +
                                                   std::to_string(page.tiles->rowCount()) + " 张）"_text
                                             : "* 请在“样式编辑”页选择项目"_text));
  showEntriesOfSelection(page);
  emit page.unsavedChanged();
}

bool pageShown(MainWindow& window) { return window.选择夹1()->currentWidget() == window.页图片(); }

bool checkRow(MainWindow& window, int row, const Text& caption, const Text& what) {
  if (row >= 0 && row < window.页图片()->tiles->rowCount()) return true;
  window.dialogs.warning(caption, "请先选择要"_text + what + "的图片！"_text);
  return false;
}

Text sizeText(QSize size) { return std::to_string(size.width()) + "×"_text + std::to_string(size.height()); }

Text shownName(const PictureItem& item) { return fromFsName(item.path.name()); }

ByteBlock currentBytes(PicturePage& page, int row) {
  return currentPictureBytes(page.tiles->pictures(), page.tiles->item(row));
}

void pushChange(PicturePage& page, PictureChange change, const Text& text) {
  const int row = change.row;
  const bool removed = !change.after;
  pushPictureChange(page.undoStack, page.tiles, std::move(change), toQString(text));
  page.selectRow(removed ? -1 : row);
}

Text chooseFile(MainWindow& window, const Text& title) {
  FileDialogRequest request;
  request.title = title;
  request.filterName = "图片"_text;
  request.filterPattern = "*.png *.9.png *.jpg *.jpeg *.webp *.gif *.bmp";
  return window.dialogs.openFile(request);
}

}  // namespace

void syncPicturePage(MainWindow& window) {
  PicturePage& page = *window.页图片();
  const std::optional<LoadedComponent> component = loadedComponent(window);
  const FsPath target = component ? component->folder : FsPath();
  if (target == page.componentFolder && !page.stale) return;
  if (pageShown(window)) {
    loadPicturePage(window);
    return;
  }
  // Not shown: what it held is dropped now (the question has been asked), and
  // the new component's pictures are read once the page is shown.
  page.undoStack->clear();
  page.tiles->load(PictureSet{});
  page.componentFolder = FsPath();
  page.stale = true;
  emit page.unsavedChanged();
}

void showPicturePage(MainWindow& window) {
  PicturePage& page = *window.页图片();
  const std::optional<LoadedComponent> component = loadedComponent(window);
  if (page.stale || (component ? component->folder : FsPath()) != page.componentFolder) {
    loadPicturePage(window);
    return;
  }
  // The entries may have changed on the style page meanwhile.
  page.tiles->setNamingEntries(drawableNaming(window));
  showEntriesOfSelection(page);
}

void replacePicture(MainWindow& window, int row, const Text& chosenFile) {
  const Text caption = "替换图片"_text;
  if (!checkRow(window, row, caption, "替换"_text)) return;
  PicturePage& page = *window.页图片();
  const PictureItem item = page.tiles->item(row);
  const PreparedPicture prepared = preparePicture(readWholeFile(chosenFile, kPictureReadLimit), shownName(item));
  if (!prepared.ok) {
    window.dialogs.warning(caption, prepared.problem);
    return;
  }
  QSize old = page.tiles->pixelSize(row);
  if (!old.isValid()) old = pictureBytesSize(currentBytes(page, row));
  if (old.isValid() && old != prepared.size &&
      !window.dialogs.question(caption, "新图片的大小为 "_text + sizeText(prepared.size) + "，原图片为 "_text + sizeText(old) +
                                             "，两者不同。仍要替换吗？"_text,
                               true))
    return;
  PictureItem after = item;
  after.content = std::make_shared<const ByteBlock>(prepared.bytes);
  pushChange(page, {row, item, after}, caption + " " + shownName(item));
}

void addPicture(MainWindow& window, const Text& chosenFile, const Text& folderLabel) {
  const Text caption = "添加图片"_text;
  PicturePage& page = *window.页图片();
  if (page.componentFolder.empty()) {
    window.dialogs.warning(caption, "请先在“样式编辑”页选择项目！"_text);
    return;
  }
  const FsPath name = toFsPath(chosenFile).name();
  const FsPath relative = drawableFolderFor(folderLabel) + "/" + name;
  // A picture of that name in that folder is replaced instead, with its questions.
  if (const int existing = page.tiles->rowOfPath(relative); existing >= 0) {
    replacePicture(window, existing, chosenFile);
    return;
  }
  const PreparedPicture prepared = preparePicture(readWholeFile(chosenFile, kPictureReadLimit), fromFsName(name));
  if (!prepared.ok) {
    window.dialogs.warning(caption, prepared.problem);
    return;
  }
  const PictureItem item{FsPath(), relative, 0, std::make_shared<const ByteBlock>(prepared.bytes)};
  pushChange(page, {page.tiles->rowCount(), std::nullopt, item}, caption + " " + fromFsName(name));
}

void exportPicture(MainWindow& window, int row) {
  const Text caption = "导出图片"_text;
  if (!checkRow(window, row, caption, "导出"_text)) return;
  PicturePage& page = *window.页图片();
  const Text name = shownName(page.tiles->item(row));
  FileDialogRequest request;
  request.title = caption;
  request.fileName = name;
  const std::size_t dot = name.rfind('.');
  request.filterName = "图片"_text;
  request.filterPattern = dot == Text::npos ? "*" : "*" + name.substr(dot);
  request.defaultSuffix = dot == Text::npos ? Text() : name.substr(dot + 1);
  const Text chosen = window.dialogs.saveFile(request);
  if (chosen.empty()) return;
  const ByteBlock bytes = currentBytes(page, row);
  if (bytes.empty() || !writeWholeFile(chosen, bytes)) window.dialogs.error(caption, "导出"_text + chosen + "失败！"_text);
}

void deletePicture(MainWindow& window, int row) {
  const Text caption = "删除图片"_text;
  if (!checkRow(window, row, caption, "删除"_text)) return;
  PicturePage& page = *window.页图片();
  const PictureItem item = page.tiles->item(row);
  if (!window.dialogs.question(caption, "确认要删除图片"_text + fromFsName(item.path) + "吗？"_text, true)) return;
  pushChange(page, {row, item, std::nullopt}, caption + " " + shownName(item));
}

void renamePicture(MainWindow& window, int row, const Text& newName) {
  const Text caption = "重命名图片"_text;
  if (!checkRow(window, row, caption, "重命名"_text)) return;
  PicturePage& page = *window.页图片();
  const PictureItem item = page.tiles->item(row);
  const FsPath name = toFsPath(newName);
  if (name == item.path.name()) return;
  auto extensionOf = [](const FsPath& n) {
    const std::string lower = n.asciiLower().bytes();
    if (lower.ends_with(".9.png")) return std::string(".9.png");
    const std::size_t dot = lower.rfind('.');
    return dot == std::string::npos ? std::string() : lower.substr(dot);
  };
  Text problem;
  const std::string& bytes = name.bytes();
  if (bytes.empty() || bytes == "." || bytes == ".." || bytes.find('/') != std::string::npos || bytes.front() == '.')
    problem = "图片名不能为空，也不能含有“/”或以“.”开头"_text;
  else if (extensionOf(name) != extensionOf(item.path.name()))
    problem = "重命名不能改变图片的扩展名"_text;
  const FsPath folder = item.path.parent();
  const FsPath relative = folder / name;
  if (problem.empty() && hasPicturePath(page.tiles->pictures(), relative, row))
    problem = "该目录中已有名为"_text + newName + "的图片"_text;
  if (!problem.empty()) {
    window.dialogs.warning(caption, problem);
    return;
  }
  PictureItem after = item;
  after.path = relative;
  pushChange(page, {row, item, after}, caption + " " + newName);
}

bool savePictures(MainWindow& window) {
  PicturePage& page = *window.页图片();
  if (!page.hasUnsavedEdits()) return true;
  const PictureSaveOutcome outcome = savePictureSet(page.tiles->picturesForSaving());
  // What the undo steps recorded no longer matches the folder.
  page.undoStack->clear();
  page.tiles->pictureSetSaved();
  emit page.unsavedChanged();
  const Text where = page.componentName;
  if (!outcome.ok) {
    window.dialogs.error("保存"_text, "保存图片"_text + fromFsName(outcome.failed) + "失败！"_text);
    return false;
  }
  window.dialogs.information("保存"_text, "保存"_text + where + "的图片成功！"_text);
  return true;
}

void openPictureViewer(MainWindow& window, int row) {
  PicturePage& page = *window.页图片();
  if (row < 0 || row >= page.tiles->rowCount()) return;
  auto* viewer = new PictureViewerWindow(&window, shownName(page.tiles->item(row)), currentBytes(page, row));
  viewer->show();
}

void openPictureOfEntry(MainWindow& window, int entryIndex) {
  StylePage* style = window.builtStylePage();
  if (!style || entryIndex < 0 || entryIndex >= style->entryCount()) return;
  const StyleEntry entry = style->entryAt(entryIndex);
  if (!std::string_view(entry.value).starts_with(kDrawablePrefix)) return;
  window.选择夹1()->setCurrentWidget(window.页图片());
  showPicturePage(window);
  PicturePage& page = *window.页图片();
  int row = -1;
  const std::optional<LoadedComponent> component = loadedComponent(window);
  const std::vector<FsPath> folders = component ? component->pictureFolders : std::vector<FsPath>{page.componentFolder};
  if (const std::optional<FsPath> file = findDrawablePicture(folders, entry.value))
    if (const std::string folder = (page.componentFolder + "/").bytes(); file->bytes().starts_with(folder))
      row = page.tiles->rowOfPath(FsPath(file->bytes().substr(folder.size())));
  const Text wanted = entry.value.substr(kDrawablePrefix.size());
  for (int i = 0; row < 0 && i < page.tiles->rowCount(); ++i)
    if (drawableNameOf(page.tiles->item(i).path.name()) == wanted) row = i;
  page.编辑框筛选图片->clear();
  page.selectRow(row);
  page.列表框图片->setFocus();
}

void showEntryNamingPicture(MainWindow& window, const Text& entryName) {
  StylePage& style = *window.页样式编辑();
  window.选择夹1()->setCurrentWidget(&style);
  style.showEntryNamed(entryName);
}

void wireCommands(PicturePage& page, MainWindow& window) {
  MainWindow* w = &window;
  QObject::connect(page.按钮替换图片, &QPushButton::clicked, &page, [w, &page] {
    const int row = page.selectedRow();
    if (!checkRow(*w, row, "替换图片"_text, "替换"_text)) return;
    const Text file = chooseFile(*w, "选择替换的图片"_text);
    if (!file.empty()) replacePicture(*w, row, file);
  });
  QObject::connect(page.按钮添加图片, &QPushButton::clicked, &page, [w, &page] {
    if (page.componentFolder.empty()) return addPicture(*w, Text(), Text());
    const Text file = chooseFile(*w, "选择要添加的图片"_text);
    if (!file.empty()) addPicture(*w, file, fromQString(page.组合框添加目录->currentText()));
  });
  QObject::connect(page.按钮导出图片, &QPushButton::clicked, &page, [w, &page] { exportPicture(*w, page.selectedRow()); });
  QObject::connect(page.按钮删除图片, &QPushButton::clicked, &page, [w, &page] { deletePicture(*w, page.selectedRow()); });
  QObject::connect(page.按钮重命名图片, &QPushButton::clicked, &page, [w, &page] {
    const int row = page.selectedRow();
    if (!checkRow(*w, row, "重命名图片"_text, "重命名"_text)) return;
    page.列表框图片->edit(page.shownTiles->mapFromSource(page.tiles->index(row)));
  });
  QObject::connect(page.按钮保存图片, &QPushButton::clicked, &page, [w] { savePictures(*w); });
  QObject::connect(&page, &PicturePage::renameRequested, &page,
                   [w](int row, const QString& name) { renamePicture(*w, row, fromQString(name)); });
  QObject::connect(&page, &PicturePage::filesDropped, &page, [w, &page](int row, const QStringList& files) {
    if (row >= 0) return replacePicture(*w, row, fromQString(files.first()));
    for (const QString& file : files) addPicture(*w, fromQString(file), fromQString(page.组合框添加目录->currentText()));
  });
  QObject::connect(&page, &PicturePage::unsavedChanged, w, [w] { showWindowCaption(*w); });
  QObject::connect(page.undoStack, &QUndoStack::canUndoChanged, w, [w] { showUndoState(*w); });
  QObject::connect(page.undoStack, &QUndoStack::canRedoChanged, w, [w] { showUndoState(*w); });
  QObject::connect(page.列表框图片->selectionModel(), &QItemSelectionModel::selectionChanged, &page,
                   [&page] { showEntriesOfSelection(page); });
  QObject::connect(page.标签图片条目, &QLabel::linkActivated, w, [w](const QString& link) {
    showEntryNamingPicture(*w, QByteArray::fromHex(link.toLatin1()).toStdString());
  });
  onDoubleClick(page.列表框图片->viewport(), [w, &page] { openPictureViewer(*w, page.selectedRow()); });
  onKeys(page.列表框图片, {Qt::Key_Return, Qt::Key_Enter}, [w, &page] { openPictureViewer(*w, page.selectedRow()); });
  onKeys(page.列表框图片, {Qt::Key_Delete}, [w, &page] { deletePicture(*w, page.selectedRow()); });
  QObject::connect(window.选择夹1(), &QTabWidget::currentChanged, &page, [w, &page] {
    if (w->选择夹1()->currentWidget() == &page) showPicturePage(*w);
  });
}

}  // namespace quillora
