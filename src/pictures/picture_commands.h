#pragma once
// The commands of the 图片 page: following the style page's component,
// replacing, adding, exporting, deleting and renaming pictures (each undoable),
// saving them, seeing one large, and going between a drawable entry and its
// picture.
#include <QStringList>

#include "project/text.h"
#include "shell/window_services_qt.h"

namespace quillora {

class PicturePage;
class StylePage;

// The style page's component has changed (or may have): the page shows its
// pictures, now if it is the page shown, else the next time it is. No style
// page yet: no component.
void syncPicturePage(PicturePage& page, const StylePage* style, WindowServices& shell);
// The page is shown: it catches up with the style page.
void showPicturePage(PicturePage& page, const StylePage* style, WindowServices& shell);

// Each acts on the model row given (the selected tile for the buttons).
void replacePicture(PicturePage& page, WindowServices& shell, int row, const Text& chosenFile);
void addPicture(PicturePage& page, WindowServices& shell, const Text& chosenFile, const Text& folderLabel);
void exportPicture(PicturePage& page, WindowServices& shell, int row);
void deletePicture(PicturePage& page, WindowServices& shell, int row);
void renamePicture(PicturePage& page, WindowServices& shell, int row, const Text& newName);
// False when something could not be written (its message has been shown).
bool savePictures(PicturePage& page, WindowServices& shell);
void openPictureViewer(PicturePage& page, int row);

// The buttons that ask first: the file that replaces the selected picture,
// the file added, and the selected tile's new name typed in place.
void chooseReplacingPicture(PicturePage& page, WindowServices& shell);
void chooseAddedPicture(PicturePage& page, WindowServices& shell);
void beginRenamingPicture(PicturePage& page, WindowServices& shell);
// On a tile, the first file replaces its picture; beside the tiles, each is added.
void takeDroppedPictures(PicturePage& page, WindowServices& shell, int row, const QStringList& files);

// From a drawable entry (a row of the entry list) to its picture's tile, and
// from a picture back to an entry that names it.
void openPictureOfEntry(PicturePage& page, const StylePage& style, WindowServices& shell, int entryIndex);
void showEntryNamingPicture(StylePage& style, WindowServices& shell, const Text& entryName);

}  // namespace quillora
