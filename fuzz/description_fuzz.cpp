// description.xml from anywhere: reading must not crash, every field and kept
// element must be a piece of the file, a second save must give the bytes of the
// first, and typed fields must survive being saved and read again.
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

std::array<const Text*, 5> fieldsOf(const ThemeDescription& d) {
  return {&d.title, &d.author, &d.version, &d.uiVersion, &d.resolution};
}

bool sameFields(const ThemeDescription& a, const ThemeDescription& b) {
  return a.title == b.title && a.author == b.author && a.version == b.version && a.uiVersion == b.uiVersion &&
         a.resolution == b.resolution;
}

// Saving and reading back gives the same fields when every field is made of
// whole characters and holds no markup, or when it is written wrapped in CDATA.
bool survivesSaving(const ThemeDescription& d) {
  const auto fields = fieldsOf(d);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fuzz::wholeCharacters(*fields[i])) return false;
    if (!((d.cdataFields >> i) & 1u) && fields[i]->find('<') != Text::npos) return false;
  }
  return true;
}

void checkRead(const Text& fileText, const ThemeDescription& d) {
  // A field unwrapped from CDATA sections back to back is their contents joined.
  const auto fields = fieldsOf(d);
  for (std::size_t i = 0; i < fields.size(); ++i)
    fuzz::check(((d.cdataFields >> i) & 1u) || fields[i]->empty() || fileText.find(*fields[i]) != Text::npos,
                "a field is no piece of the file");
  for (const Text& other : d.others) fuzz::check(fileText.find(other) != Text::npos, "a kept element is no piece of the file");
  // Saved once, the file is in the program's form: saving it again changes nothing.
  if (!survivesSaving(d)) return;
  const Text saved = quillora::formatDescription(d);
  fuzz::check(quillora::formatDescription(quillora::parseDescription(saved)) == saved,
              "saving a saved file again gives other bytes");
}

// The whole cycle of the program: save as file bytes, read them, decode, parse.
void checkSaveAndLoad(const ThemeDescription& d, bool viaUtf8) {
  if (!survivesSaving(d)) return;
  const Text saved = quillora::formatDescription(d);
  fuzz::check(saved.find('\0') == Text::npos, "the saved text holds a zero byte");
  fuzz::check(sameFields(quillora::parseDescription(saved), d), "saved fields read back differently");
  if (viaUtf8) {
    const Text loaded = quillora::decodeUtf8Bytes(quillora::utf8FileBytes(saved));
    fuzz::check(sameFields(quillora::parseDescription(loaded), d), "saved file bytes read back differently");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file as bytes taken for text, and as the UTF-8 the program decodes.
  const Text raw = fuzz::textOf(data, size);
  const ThemeDescription fromRaw = quillora::parseDescription(raw);
  checkRead(raw, fromRaw);
  checkSaveAndLoad(fromRaw, false);

  const Text decoded =
      quillora::decodeXmlFileBytes(quillora::ByteBlock(data, data + size), quillora::Fallback::Utf8).text;
  const ThemeDescription fromFile = quillora::parseDescription(decoded);
  checkRead(decoded, fromFile);
  checkSaveAndLoad(fromFile, true);

  // Fields of the fuzzer's choosing, as typed into the edit boxes.
  const std::vector<Text> parts = fuzz::partsOf(data, size);
  ThemeDescription typed;
  std::array<Text*, 5> slots = {&typed.title, &typed.author, &typed.version, &typed.uiVersion, &typed.resolution};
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
