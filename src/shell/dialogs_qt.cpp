/*
 * Fills the Dialogs struct with lambdas that open Qt's own boxes. Each lambda holds its own copy
 * of a guarded pointer to the window, turns the Text it gets into QString, runs the box to its end
 * with a nested event loop, and turns the answer back into plain values. The three message boxes
 * share showBox and the two file dialogs share runFileDialog, so a change to either reaches all of
 * its callers. Callers get no Qt types, and a cancelled box comes back as an ordinary value.
 */
#include "shell/dialogs_qt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "shell/qt_text_qt.h"

namespace quillora {

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const Text& caption, const Text& text) {
  QMessageBox box(icon, toQString(caption), toQString(text), QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);  // names of files and folders are shown as they are
  box.exec();
}

Text runFileDialog(QWidget* parent, const FileDialogRequest& request, bool save) {
  QFileDialog dialog(parent, toQString(request.title));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt takes the pattern from the last pair of parentheses, so the name "Miui主题包(*.mtz)" with the
  // pattern "*.mtz" gives "Miui主题包(*.mtz) (*.mtz)". HideNameFilterDetails then keeps the added
  // pair off the screen.
  dialog.setNameFilter(toQString(request.filterName) + " (" + toQString(request.filterPattern) + ")");
  if (!request.folder.empty()) dialog.setDirectory(toQString(request.folder));
  if (!request.defaultSuffix.empty()) dialog.setDefaultSuffix(toQString(request.defaultSuffix));
  // Comes after setDirectory because a bare file name is looked up in the dialog's current folder.
  dialog.selectFile(toQString(request.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return Text();
  return fromQString(dialog.selectedFiles().first());
}

}  // namespace

Dialogs makeQtDialogs(QWidget* window) {
  // Becomes null when the window is destroyed, so a Dialogs that outlives the window opens its
  // boxes without a parent instead of using a dangling pointer.
  QPointer<QWidget> parent(window);
  Dialogs d;
  d.warning = [parent](const Text& c, const Text& t) { showBox(parent, QMessageBox::Warning, c, t); };
  d.information = [parent](const Text& c, const Text& t) { showBox(parent, QMessageBox::Information, c, t); };
  d.error = [parent](const Text& c, const Text& t) { showBox(parent, QMessageBox::Critical, c, t); };
  d.question = [parent](const Text& c, const Text& t, bool defaultNo) {
    QMessageBox box(QMessageBox::Question, toQString(c), toQString(t), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    // Escape or closing the box counts as No and gives false, whichever button is the default.
    return box.exec() == QMessageBox::Yes;
  };
  d.askSave = [parent](const Text& c, const Text& t) {
    QMessageBox box(QMessageBox::Warning, toQString(c), toQString(t), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    // Letters as 是(Y)/否(N) have them; Escape is 取消.
    QPushButton* save = box.addButton(QStringLiteral("保存(&S)"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("不保存(&N)"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are custom ones, for which the result of exec() is not a standard button value,
    // so the clicked button itself is compared.
    if (box.clickedButton() == save) return SaveChoice::Save;
    if (box.clickedButton() == discard) return SaveChoice::Discard;
    return SaveChoice::Cancel;
  };
  d.openFile = [parent](const FileDialogRequest& r) { return runFileDialog(parent, r, false); };
  d.saveFile = [parent](const FileDialogRequest& r) { return runFileDialog(parent, r, true); };
  d.pickColour = [parent](const Text& caption, std::uint32_t argb) -> std::optional<std::uint32_t> {
    // Above the entry dialog that asks, which is modal itself.
    QWidget* over = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : parent.data();
    // QRgb has the same 0xAARRGGBB layout as the argument, so no channel is moved. fromRgba keeps
    // the alpha, which a QColor built straight from the number would drop.
    const QColor chosen = QColorDialog::getColor(QColor::fromRgba(argb), over, toQString(caption),
                                                 QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    // A cancelled dialog returns an invalid colour, which keeps it apart from a chosen black or a
    // fully transparent colour.
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(chosen.rgba());
  };
  return d;
}

}  // namespace quillora
