// theme_values.xml from anywhere: the scan must not crash, the bytes kept for
// every row must read as the row, a second save must give the bytes of the
// first, every saved file must be well-formed, and rows typed into the entry
// dialog must survive a save and a load.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_texts.h"
#include "project/encoding.h"
#include "project/xml_file_text.h"
#include "styles/style_value_kinds.h"
#include "styles/style_values.h"

namespace {

using quillora::StyleEntry;
using quillora::StyleValuesDocument;
using quillora::Text;

bool isKind(const Text& kind) { return quillora::findStyleValueKind(kind) != nullptr; }

bool sameRows(const std::vector<StyleEntry>& a, const std::vector<StyleEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].value != b[i].value || a[i].scope != b[i].scope ||
        a[i].attributes != b[i].attributes)
      return false;
  return true;
}

// What a typed row may hold to come back unchanged: an accepted kind in lower
// case and every field made of whole characters that XML can hold.
bool survivesSaving(const std::vector<StyleEntry>& rows) {
  for (const StyleEntry& row : rows) {
    if (!isKind(row.kind)) return false;
    for (const Text* field : {&row.name, &row.value, &row.scope})
      if (!fuzz::wholeCharacters(*field) || fuzz::asSaved(*field) != *field) return false;
  }
  return true;
}

// `decoded`: the text came from decoding a file, as every text of the program does.
void checkRead(const StyleValuesDocument& document, bool decoded) {
  for (const StyleEntry& row : document.entries) {
    fuzz::check(isKind(row.kind), "a row of a kind that is not accepted");
    const quillora::xml::ReadText kept = quillora::xml::readContent(row.writtenValue);
    fuzz::check(kept.text == row.value && kept.repairs.count == 0, "a value's kept bytes do not read as the value");
    fuzz::check(quillora::xml::readAttributeValue(row.writtenName).text == row.name, "a name's kept bytes differ");
  }
  for (const quillora::KeptPiece& piece : document.kept)
    fuzz::check(quillora::xml::readContent(piece.text).repairs.count == 0, "a kept piece still needs mending");
  // Saved once, the file is in the program's form: saving it again changes nothing.
  const Text saved = quillora::formatStyleValuesDocument(document);
  const StyleValuesDocument again = quillora::parseStyleValuesDocument(saved);
  fuzz::check(quillora::formatStyleValuesDocument(again) == saved, "saving a saved file again gives other bytes");
  fuzz::check(sameRows(again.entries, document.entries), "saved rows read back differently");
  if (decoded) {
    fuzz::check(fuzz::wellFormed(saved), "a saved file is not well-formed");
    fuzz::check(again.repairs.count == 0, "a saved file needs mending");
  }
}

void checkSaveAndLoad(const std::vector<StyleEntry>& rows, bool viaUtf8) {
  const Text saved = quillora::formatStyleValues(rows);
  if (viaUtf8) fuzz::check(fuzz::wellFormed(saved), "a saved file is not well-formed");
  if (!survivesSaving(rows)) return;
  const std::vector<StyleEntry> again = quillora::parseStyleValues(saved);
  fuzz::check(sameRows(again, rows), "saved rows read back differently");
  fuzz::check(quillora::formatStyleValues(again) == saved, "saving the rows again gives other bytes");
  if (viaUtf8) {
    const Text loaded = quillora::decodeUtf8Bytes(quillora::utf8FileBytes(saved));
    fuzz::check(sameRows(quillora::parseStyleValues(loaded), rows), "saved file bytes read back differently");
  }
}

// Rows of the fuzzer's choosing: each takes four parts (kind chooser, name,
// value, scope) of the input cut at its zero bytes.
std::vector<StyleEntry> typedRows(const std::vector<Text>& parts, bool decode) {
  std::vector<StyleEntry> rows;
  for (std::size_t i = 0; i + 3 < parts.size(); i += 4) {
    StyleEntry row;
    const unsigned chooser = parts[i].empty() ? 0 : static_cast<unsigned char>(parts[i][0]);
    const auto kinds = quillora::styleValueKinds();
    row.kind = Text(kinds[chooser % kinds.size()].name);
    row.name = parts[i + 1];
    row.value = parts[i + 2];
    row.scope = parts[i + 3];
    if (decode) {
      for (Text* field : {&row.name, &row.value, &row.scope})
        *field = quillora::decodeUtf8Bytes(quillora::ByteBlock(field->begin(), field->end()));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file's bytes taken for text, as a file in the code page is read.
  const Text raw = fuzz::validText(fuzz::textOf(data, size));
  checkRead(quillora::parseStyleValuesDocument(raw), true);

  // The file as the reader decodes it, whatever its marks and bytes.
  const quillora::ByteBlock bytes(data, data + size);
  const Text decoded = quillora::decodeXmlFileBytes(bytes, quillora::Fallback::SystemCodePage).text;
  checkRead(quillora::parseStyleValuesDocument(decoded), true);

  const std::vector<Text> parts = fuzz::partsOf(data, size);
  checkSaveAndLoad(typedRows(parts, false), false);
  checkSaveAndLoad(typedRows(parts, true), true);
  return 0;
}
