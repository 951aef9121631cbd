#pragma once
// Projects laid out as theme repositories keep them: the package's outer level
// unpacked, components as archives that real tools made from their folders,
// and night values beside the day ones.
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "zip/zip_test_support.h"

namespace quillora::test {

// A tool that zips a folder's contents as theme makers do.
struct ArchiveMaker {
  const char* label;
  const char* program;  // skipped where it is not installed
  const char* command;  // run inside the folder; writes ARCHIVE
};

inline const std::vector<ArchiveMaker>& archiveMakers() {
  static const std::vector<ArchiveMaker> makers = {
      {"Info-ZIP zip -r without folder entries", "/usr/bin/zip", "zip -q -r -D ARCHIVE ."},
      {"Info-ZIP zip -r", "/usr/bin/zip", "zip -q -r ARCHIVE ."},
      {"7-Zip", "/usr/bin/7z", "7z a -tzip -bso0 -bsp0 ARCHIVE ."},
      {"bsdtar", "/usr/bin/bsdtar", "bsdtar -a --format zip -cf ARCHIVE ."},
  };
  return makers;
}

// The folder's contents zipped into `archive` (named without an extension, as
// components are), the folder removed. False when the tool failed.
inline bool zipFolderAs(const ArchiveMaker& maker, const std::filesystem::path& folder,
                        const std::filesystem::path& archive) {
  const std::filesystem::path made = folder.parent_path() / (folder.filename().string() + ".made.zip");
  std::string command = maker.command;
  command.replace(command.find("ARCHIVE"), 7, shellQuoted(made.string()));
  if (runCommand("cd " + shellQuoted(folder.string()) + " && " + command).exitCode != 0) return false;
  std::filesystem::remove_all(folder);
  std::filesystem::rename(made, archive);
  return true;
}

// theme_values.xml with these lines between the root tags, as files carry it.
inline std::string valuesFile(const std::string& entries) {
  return "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MIUI_Theme_Values>\n" + entries +
         "</MIUI_Theme_Values>\n";
}

// Whether Python's XML parser reads the file whole.
inline bool parsesAsXml(const std::filesystem::path& file) {
  return runCommand("/usr/bin/python3 -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' " +
                    shellQuoted(file.string()))
             .exitCode == 0;
}

}  // namespace quillora::test
