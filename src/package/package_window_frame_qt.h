#pragma once
// The frame the unpack and pack windows share: a fixed 357 by 78 window with a
// title and no title-bar buttons, a status label, a cancel button and a hidden
// close button, centred on the screen and modal to the whole program without
// blocking.
#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>

#include "project/text.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillora {

void buildPipelineFrame(QDialog& window, const Text& caption, QLabel*& status, QPushButton*& close);

// The progress bar under the status label: empty and busy-free until the
// pipeline reports its first count.
QProgressBar* addPipelineProgress(QDialog& window);
// Shows done of total; a total of 0 is a step with nothing to count.
void showPipelineProgress(QProgressBar* bar, std::uint64_t done, std::uint64_t total);

// The 取消 button where 关闭 appears once the work has ended: pressed, it sets
// the flag the work's cancelRequested reads and says it is stopping.
QPushButton* addPipelineCancel(QDialog& window, std::atomic<bool>& requested, QLabel* status);

// Starts the work once, on the window's first activation or, where no window
// manager activates anything, its first show. Until `finished` is true,
// Escape calls `cancelWork(false)` and a close request `cancelWork(true)`
// instead of closing; afterwards Escape is swallowed.
void guardPipelineWindow(QDialog& window, std::function<void()> startWork,
                         std::function<void(bool thenClose)> cancelWork, const bool& finished);

// Shows the step; the work runs on its own thread, so the label is redrawn
// by the event loop as soon as it changes.
void showPipelineStatus(QLabel* status, const Text& text);

}  // namespace quillora
