#pragma once
// The one tolerant walk over an XML file that the program edits: what stands
// before and after the root, the root tag, and the root's children, each either
// taken by the file's own reader (a description field, a style entry) or kept
// as it stands. Whatever a well-formed file could not hold is left out or
// mended, and each such repair is noted.
#include <functional>
#include <utility>
#include <vector>

#include "project/text.h"
#include "project/xml_scan.h"
#include "project/xml_text.h"

namespace quillora::xml {

// What surrounds the root's children, mended.
struct DocumentFrame {
  Text rootName;        // empty: the file had none
  Text rootAttributes;  // the root tag's text after its name
  std::vector<Text> prolog, epilog;  // comments and the like outside the root
};

// Gives a document the frame its walk found: each file keeps the same four parts.
template <class Document>
void takeFrame(Document& document, DocumentFrame&& frame) {
  document.rootName = std::move(frame.rootName);
  document.rootAttributes = std::move(frame.rootAttributes);
  document.prolog = std::move(frame.prolog);
  document.epilog = std::move(frame.epilog);
}

struct ChildReader {
  // A start tag among the root's children, or before any root: the last token
  // of the element the reader takes from it, or -1 when it is none of its own.
  std::function<int(int tag)> take;
  // Anything else among the root's children (elements with all they hold,
  // comments, instructions, text), mended, in order.
  std::function<void(Text piece)> keep;
};

DocumentFrame walkDocument(const Text& text, const std::vector<Token>& tokens, const ChildReader& reader,
                           Repairs& repairs);

// The token that ends the content of the element a start tag opens: its own
// end tag, or, without one, the next end tag (a repair); -1 when none follows.
int contentEnd(const std::vector<Token>& tokens, int open, Repairs& repairs);

// A child's start tag read the way the walk reads every tag: its attributes
// mended, or false when they are no attributes at all (a repair too).
bool readChildTag(const Text& text, const Token& tag, Text& attributes, Repairs& repairs);

}  // namespace quillora::xml
