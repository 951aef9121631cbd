#pragma once
// The frame the unpack and pack windows share: a fixed 357 by 78 window with a
// title and no title-bar buttons, a status label and a hidden close button,
// centred on the screen and modal to the whole program without blocking.
#include <QDialog>

#include "project/text.h"

class QLabel;
class QPushButton;

namespace quillora {

void buildPipelineFrame(QDialog& window, const Text& caption, QLabel*& status, QPushButton*& close);

// Shows the step and lets the label be redrawn before the work goes on.
void showPipelineStatus(QLabel* status, const Text& text);

}  // namespace quillora
