// description.xml from anywhere: reading must not crash, every field must be a
// piece of the file that holds no closing marker, and what is read must survive
// being saved and read again, as the bytes a save writes.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_texts.h"
#include "project/description.h"
#include "project/encoding.h"

namespace {

using quillora::Text;
using quillora::ThemeDescription;

std::array<const Text*, 5> fieldsOf(const ThemeDescription& d) {
  return {&d.title, &d.author, &d.version, &d.uiVersion, &d.resolution};
}

const std::array<Text, 5> kOpenTags = {"<title>", "<author>", "<version>", "<uiVersion>", "<resolution>"};

bool sameFields(const ThemeDescription& a, const ThemeDescription& b) {
  return a.title == b.title && a.author == b.author && a.version == b.version && a.uiVersion == b.uiVersion &&
         a.resolution == b.resolution;
}

// Saving and reading back gives the same fields only when every field is made of
// whole characters, holds no closing marker, and holds no open tag of a field
// written after it (that tag would be found first).
bool survivesSaving(const ThemeDescription& d) {
  const auto fields = fieldsOf(d);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fuzz::wholeCharacters(*fields[i]) || quillora::textFind(*fields[i], "</") != -1) return false;
    for (std::size_t later = i + 1; later < fields.size(); ++later)
      if (quillora::textFind(*fields[i], kOpenTags[later]) != -1) return false;
  }
  return true;
}

void checkRead(const Text& fileText, const ThemeDescription& d) {
  for (const Text* field : fieldsOf(d)) {
    fuzz::check(quillora::textFind(*field, "</") == -1, "a field holds a closing marker");
    fuzz::check(field->empty() || fileText.find(*field) != Text::npos, "a field is no piece of the file");
  }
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

  const Text decoded = quillora::decodeUtf8Bytes(quillora::ByteBlock(data, data + size));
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
  return 0;
}
