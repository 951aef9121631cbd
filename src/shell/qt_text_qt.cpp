/*
 * Converts in both directions by way of UTF-8, with textToUtf8 and textFromUtf8 on one side and
 * QString's own UTF-8 functions on the other.
 */
#include "shell/qt_text_qt.h"

#include "project/encoding.h"

namespace quillora {

QString toQString(const Text& text) {
  const std::string utf8 = textToUtf8(text);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Text fromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // A text never holds a zero byte.
  return textFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(qstrnlen(utf8.constData(), utf8.size()))));
}

}  // namespace quillora
