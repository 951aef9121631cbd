// description.xml from anywhere: reading must not crash, each field's kept bytes
// must read as the field, a second save must give the bytes of the first, every
// saved file must be well-formed, and typed fields must survive being saved and
// read again.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_texts.h"
#include "project/description.h"
#include "project/encoding.h"
#include "project/xml_file_text.h"

namespace {

using quillora::Text;
using quillora::ThemeDescription;

std::array<const Text*, 7> fieldsOf(const ThemeDescription& d) {
  return {&d.title, &d.author, &d.version, &d.uiVersion, &d.resolution, &d.designer, &d.description};
}

bool sameFields(const ThemeDescription& a, const ThemeDescription& b) {
  return a.title == b.title && a.author == b.author && a.version == b.version && a.uiVersion == b.uiVersion &&
         a.resolution == b.resolution && a.designer == b.designer && a.description == b.description;
}

// The rows that are written: the first of each locale, when it holds text.
std::vector<quillora::LocaleTexts> filledRows(const ThemeDescription& d) {
  std::vector<quillora::LocaleTexts> rows;
  std::vector<Text> seen;
  for (const quillora::LocaleTexts& row : d.locales) {
    if (row.locale.empty() || std::find(seen.begin(), seen.end(), row.locale) != seen.end()) continue;
    seen.push_back(row.locale);
    if (!row.title.empty() || !row.author.empty() || !row.designer.empty() || !row.description.empty())
      rows.push_back(row);
  }
  return rows;
}

// Typed fields come back as typed when made of whole characters.
bool survivesSaving(const ThemeDescription& d) {
  const auto fields = fieldsOf(d);
  std::vector<const Text*> texts(fields.begin(), fields.end());
  for (const quillora::LocaleTexts& row : d.locales)
    texts.insert(texts.end(), {&row.locale, &row.title, &row.author, &row.designer, &row.description});
  for (const Text* text : texts)
    if (!fuzz::wholeCharacters(*text) || fuzz::asSaved(*text) != *text) return false;
  return true;
}

// `decoded`: the text came from decoding a file, as every text of the program does.
void checkRead(const ThemeDescription& d, bool decoded) {
  // Each field's kept bytes read as the field, and need no more mending.
  const auto fields = fieldsOf(d);
  for (std::size_t i = 0; i < d.fieldBytes.size(); ++i) {
    const quillora::xml::ReadText kept = quillora::xml::readContent(d.fieldBytes[i]);
    fuzz::check(kept.text == *fields[i], "a field's kept bytes read as another text");
    fuzz::check(kept.repairs.count == 0, "a field's kept bytes still need mending");
  }
  // Saved once, the file is in the program's form: saving it again changes nothing.
  const Text saved = quillora::formatDescription(d);
  const ThemeDescription again = quillora::parseDescription(saved);
  fuzz::check(quillora::formatDescription(again) == saved, "saving a saved file again gives other bytes");
  fuzz::check(sameFields(again, d), "saved fields read back differently");
  fuzz::check(filledRows(again) == filledRows(d), "saved locale rows read back differently");
  if (decoded) {
    fuzz::check(fuzz::wellFormed(saved), "a saved file is not well-formed");
    fuzz::check(again.repairs.count == 0, "a saved file needs mending");
  }
}

// The whole cycle of the program: save as file bytes, read them, decode, parse.
void checkSaveAndLoad(const ThemeDescription& d, bool viaUtf8) {
  const Text saved = quillora::formatDescription(d);
  fuzz::check(saved.find('\0') == Text::npos, "the saved text holds a zero byte");
  if (!survivesSaving(d)) return;
  fuzz::check(sameFields(quillora::parseDescription(saved), d), "saved fields read back differently");
  fuzz::check(filledRows(quillora::parseDescription(saved)) == filledRows(d), "saved locale rows read back differently");
  if (viaUtf8) {
    const Text loaded = quillora::decodeUtf8Bytes(quillora::utf8FileBytes(saved));
    fuzz::check(sameFields(quillora::parseDescription(loaded), d), "saved file bytes read back differently");
    fuzz::check(fuzz::wellFormed(saved), "a saved file is not well-formed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file as bytes taken for text, and as the UTF-8 the program decodes.
  // The file's bytes taken for text, as a file in the code page is read.
  const Text raw = fuzz::validText(fuzz::textOf(data, size));
  const ThemeDescription fromRaw = quillora::parseDescription(raw);
  checkRead(fromRaw, true);
  checkSaveAndLoad(fromRaw, false);

  const Text decoded =
      quillora::decodeXmlFileBytes(quillora::ByteBlock(data, data + size), quillora::Fallback::Utf8).text;
  const ThemeDescription fromFile = quillora::parseDescription(decoded);
  checkRead(fromFile, true);
  checkSaveAndLoad(fromFile, true);

  // Fields of the fuzzer's choosing, as typed into the edit boxes.
  const std::vector<Text> parts = fuzz::partsOf(data, size);
  ThemeDescription typed;
  typed.locales.resize(1);
  quillora::LocaleTexts& row = typed.locales[0];
  std::array<Text*, 12> slots = {&typed.title,    &typed.author,      &typed.version,    &typed.uiVersion,
                                 &typed.resolution, &typed.designer, &typed.description, &row.locale,
                                 &row.title,        &row.author,     &row.designer,      &row.description};
  for (std::size_t i = 0; i < slots.size() && i < parts.size(); ++i) *slots[i] = parts[i];
  checkSaveAndLoad(typed, false);
  // The edit boxes hand over whole characters of the code page, as decoding makes them.
  for (Text* slot : slots) *slot = quillora::decodeUtf8Bytes(quillora::ByteBlock(slot->begin(), slot->end()));
  checkSaveAndLoad(typed, true);
  // The same fields as they are written when the file had them wrapped in CDATA.
  typed.cdataFields = 0x1F;
  checkSaveAndLoad(typed, true);
  return 0;
}
