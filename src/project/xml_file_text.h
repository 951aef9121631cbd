#pragma once
// Reading an XML file the user edits into a text, and noting what of it could
// not be read: a save must not overwrite that silently.
#include "project/paths.h"
#include "project/text.h"

namespace quillora {

enum class ReadFault {
  None,
  Unreadable,  // present, but it could not be opened or read
  ZeroByte,    // a zero byte: nothing after it was read
  WideText,    // UTF-16 or UTF-32 without its mark
  BadBytes,    // bytes that did not decode, replaced in the text
  TooLarge,    // beyond the reading limit: nothing of it was read
};

struct XmlFileText {
  Text text;
  ReadFault fault = ReadFault::None;
};

// How a file without a byte-order mark that is not valid UTF-8 is taken.
enum class Fallback { SystemCodePage, Utf8 };

// A UTF-8, UTF-16 or UTF-32 mark decides; without one, valid UTF-8 is UTF-8
// and anything else follows the fallback. The mark is not part of the text.
XmlFileText decodeXmlFileBytes(const ByteBlock& bytes, Fallback fallback);
// A missing file reads as the empty text without a fault.
XmlFileText readXmlFile(const FsPath& file, Fallback fallback);

// The words for a fault: why the file was not read whole, and what a save loses.
Text readFaultReason(ReadFault fault);
Text readFaultLoss(ReadFault fault);
// The status line after loading such a file, and the question before saving over it.
Text readFaultStatus(const Text& shownPath, ReadFault fault);
Text readFaultQuestion(const Text& shownPath, ReadFault fault);

}  // namespace quillora
