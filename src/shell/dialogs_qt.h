#pragma once
#include "shell/dialogs.h"

class QWidget;

namespace quillora {

// Message boxes and file dialogs of Qt, modal to the given window.
Dialogs makeQtDialogs(QWidget* parent);

}  // namespace quillora
