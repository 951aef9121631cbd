// theme_values.xml from anywhere: the scan must not crash, every row it gives
// must be a piece of the file, a second save must give the bytes of the first,
// and rows typed into the entry dialog must survive a save and a load.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_texts.h"
#include "project/encoding.h"
#include "project/xml_file_text.h"
#include "styles/style_values.h"

namespace {

using quillora::StyleEntry;
using quillora::StyleValuesDocument;
using quillora::Text;

const std::array<Text, 7> kKinds = {"color", "integer", "string", "bool", "item", "drawable", "dimen"};

bool isKind(const Text& kind) {
  for (const Text& k : kKinds)
    if (kind == k) return true;
  return false;
}

bool sameRows(const std::vector<StyleEntry>& a, const std::vector<StyleEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].value != b[i].value || a[i].scope != b[i].scope ||
        a[i].attributes != b[i].attributes)
      return false;
  return true;
}

// What a typed row may hold to come back unchanged: an accepted kind in lower
// case, a name and scope without a double quote or ">", a value without markup,
// and every field made of whole characters.
bool survivesSaving(const std::vector<StyleEntry>& rows) {
  for (const StyleEntry& row : rows) {
    if (!isKind(row.kind)) return false;
    for (const Text* field : {&row.name, &row.scope})
      if (field->find('"') != Text::npos || field->find('>') != Text::npos) return false;
    if (row.value.find('<') != Text::npos) return false;
    for (const Text* field : {&row.name, &row.value, &row.scope})
      if (!fuzz::wholeCharacters(*field)) return false;
  }
  return true;
}

void checkRead(const Text& fileText, const StyleValuesDocument& document) {
  for (const StyleEntry& row : document.entries) {
    fuzz::check(isKind(row.kind), "a row of a kind that is not accepted");
    for (const Text* field : {&row.name, &row.value, &row.scope})
      fuzz::check(field->empty() || fileText.find(*field) != Text::npos, "a field is no piece of the file");
  }
  for (const quillora::KeptPiece& piece : document.kept)
    fuzz::check(fileText.find(piece.text) != Text::npos, "a kept piece is no piece of the file");
  // Saved once, the file is in the program's form: saving it again changes
  // nothing, as long as no value holds markup (a broken file's value may hold
  // the tags of what followed it).
  if (!survivesSaving(document.entries)) return;
  const Text saved = quillora::formatStyleValuesDocument(document);
  const StyleValuesDocument again = quillora::parseStyleValuesDocument(saved);
  fuzz::check(quillora::formatStyleValuesDocument(again) == saved, "saving a saved file again gives other bytes");
}

void checkSaveAndLoad(const std::vector<StyleEntry>& rows, bool viaUtf8) {
  if (!survivesSaving(rows)) return;
  const Text saved = quillora::formatStyleValues(rows);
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
    row.kind = kKinds[chooser % kKinds.size()];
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
  const Text raw = fuzz::textOf(data, size);
  checkRead(raw, quillora::parseStyleValuesDocument(raw));

  // The file as the reader decodes it, whatever its marks and bytes.
  const quillora::ByteBlock bytes(data, data + size);
  const Text decoded = quillora::decodeXmlFileBytes(bytes, quillora::Fallback::SystemCodePage).text;
  checkRead(decoded, quillora::parseStyleValuesDocument(decoded));

  const std::vector<Text> parts = fuzz::partsOf(data, size);
  checkSaveAndLoad(typedRows(parts, false), false);
  checkSaveAndLoad(typedRows(parts, true), true);
  return 0;
}
