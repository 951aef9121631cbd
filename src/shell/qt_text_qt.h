#pragma once
// Texts meet the window toolkit here: system-code-page bytes to QString and back.
#include <QString>

#include "project/text.h"

namespace quillora {

QString toQString(const Text& text);
Text fromQString(const QString& text);

}  // namespace quillora
