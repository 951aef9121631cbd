#pragma once
// The commands of the 图片 page: following the style page's component,
// replacing, adding, exporting, deleting and renaming pictures (each undoable),
// saving them, seeing one large, and going between a drawable entry and its
// picture.
#include "project/text.h"

namespace quillora {

class MainWindow;
class PicturePage;

void wireCommands(PicturePage& page, MainWindow& window);

// The style page's component has changed (or may have): the page shows its
// pictures, now if it is the page shown, else the next time it is.
void syncPicturePage(MainWindow& window);
// The page is shown: it catches up with the style page.
void showPicturePage(MainWindow& window);

// Each acts on the model row given (the selected tile for the buttons).
void replacePicture(MainWindow& window, int row, const Text& chosenFile);
void addPicture(MainWindow& window, const Text& chosenFile, const Text& folderLabel);
void exportPicture(MainWindow& window, int row);
void deletePicture(MainWindow& window, int row);
void renamePicture(MainWindow& window, int row, const Text& newName);
// False when something could not be written (its message has been shown).
bool savePictures(MainWindow& window);
void openPictureViewer(MainWindow& window, int row);

// From a drawable entry (a row of the entry list) to its picture's tile, and
// from a picture back to an entry that names it.
void openPictureOfEntry(MainWindow& window, int entryIndex);
void showEntryNamingPicture(MainWindow& window, const Text& entryName);

}  // namespace quillora
