#pragma once
// Labels that show paths: a path too long for its label is cut in the middle,
// where a "…" stands for what is left out, so both its start and its file name
// stay readable; the whole text is then the label's tooltip. text() is always
// the whole text.
#include <QString>

class QLabel;

namespace quillora {

void elideInMiddle(QLabel* label);
// What the label shows at its present width.
QString shownLabelText(const QLabel* label);
// The whole text where the label cuts it, empty where it shows it all.
QString cutLabelToolTip(const QLabel* label);

}  // namespace quillora
