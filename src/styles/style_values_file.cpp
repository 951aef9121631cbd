/*
 * Joins the text form of style values to files: readXmlFile feeds the parser, and the formatter's
 * text goes through utf8FileBytes to writeWholeFile.
 */
#include "styles/style_values_file.h"

#include "project/encoding.h"
#include "project/xml_file_text.h"
#include "project/file_system.h"
#include "project/files.h"

namespace quillora {

bool styleValuesFileExists(const FsPath& file) { return entryExists(file); }

StyleValuesDocument readStyleValuesDocument(const FsPath& file) {
  const XmlFileText read = readXmlFile(file, Fallback::SystemCodePage);
  StyleValuesDocument document = parseStyleValuesDocument(read.text);
  // Set after parsing, since the parser sees only text and leaves the fault at None.
  document.fault = read.fault;
  return document;
}

bool writeStyleValuesDocument(const FsPath& file, const StyleValuesDocument& document) {
  return writeWholeFile(file, utf8FileBytes(formatStyleValuesDocument(document)));
}

std::vector<StyleEntry> readStyleValuesFile(const FsPath& file) { return readStyleValuesDocument(file).entries; }

bool writeStyleValuesFile(const FsPath& file, const std::vector<StyleEntry>& entries) {
  // Formats the entries alone, so the root gets its default name and no kept pieces, prolog or
  // epilog are written.
  return writeWholeFile(file, utf8FileBytes(formatStyleValues(entries)));
}

}  // namespace quillora
