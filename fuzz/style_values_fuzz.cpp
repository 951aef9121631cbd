// theme_values.xml from anywhere: the scan must not crash, every row it gives
// must be one the file format can hold, and rows must survive a save and a load,
// both those read from a file and those typed into the entry dialog.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_texts.h"
#include "project/encoding.h"
#include "styles/style_values.h"

namespace {

using quillora::StyleEntry;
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
    if (a[i].name != b[i].name || a[i].kind != b[i].kind || a[i].value != b[i].value || a[i].scope != b[i].scope)
      return false;
  return true;
}

// The rows a save writes and a load gives back unchanged: accepted kinds in lower
// case, names without a double quote or ">", values without "</", the scope
// "android" or none, and every field made of whole characters.
bool survivesSaving(const std::vector<StyleEntry>& rows) {
  for (const StyleEntry& row : rows) {
    if (!isKind(row.kind) || (row.scope != "android" && !row.scope.empty())) return false;
    if (quillora::textFind(row.name, "\"") != -1 || quillora::textFind(row.name, ">") != -1) return false;
    if (quillora::textFind(row.value, "</") != -1) return false;
    for (const Text* field : {&row.name, &row.value})
      if (!fuzz::wholeCharacters(*field)) return false;
  }
  return true;
}

void checkRead(const Text& fileText, const std::vector<StyleEntry>& rows) {
  for (const StyleEntry& row : rows) {
    fuzz::check(isKind(row.kind), "a row of a kind that is not accepted");
    fuzz::check(row.scope.empty() || row.scope == "android", "a scope other than android");
    fuzz::check(quillora::textFind(row.value, "</") == -1, "a value holds a closing marker");
    fuzz::check(quillora::textFind(row.name, "\"") == -1, "a name holds a double quote");
    for (const Text* field : {&row.name, &row.value})
      fuzz::check(field->empty() || fileText.find(*field) != Text::npos, "a field is no piece of the file");
  }
  // Whatever the scan finds is what the file format can hold.
  fuzz::check(survivesSaving(rows), "a row read from a file cannot be saved unchanged");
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

// Rows of the fuzzer's choosing: each takes three parts (kind chooser and scope
// bit, name, value) of the input cut at its zero bytes.
std::vector<StyleEntry> typedRows(const std::vector<Text>& parts, bool decode) {
  std::vector<StyleEntry> rows;
  for (std::size_t i = 0; i + 2 < parts.size(); i += 3) {
    StyleEntry row;
    const unsigned chooser = parts[i].empty() ? 0 : static_cast<unsigned char>(parts[i][0]);
    row.kind = kKinds[chooser % kKinds.size()];
    if (chooser & 0x80) row.scope = "android";
    row.name = parts[i + 1];
    row.value = parts[i + 2];
    if (decode) {
      for (Text* field : {&row.name, &row.value})
        *field = quillora::decodeUtf8Bytes(quillora::ByteBlock(field->begin(), field->end()));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file without the byte-order mark is taken as text; one with it is decoded.
  const Text raw = fuzz::textOf(data, size);
  const std::vector<StyleEntry> fromRaw = quillora::parseStyleValues(raw);
  checkRead(raw, fromRaw);
  checkSaveAndLoad(fromRaw, false);

  const Text decoded = quillora::decodeUtf8Bytes(quillora::ByteBlock(data, data + size));
  const std::vector<StyleEntry> fromFile = quillora::parseStyleValues(decoded);
  checkRead(decoded, fromFile);
  checkSaveAndLoad(fromFile, true);

  const std::vector<Text> parts = fuzz::partsOf(data, size);
  checkSaveAndLoad(typedRows(parts, false), false);
  checkSaveAndLoad(typedRows(parts, true), true);
  return 0;
}
