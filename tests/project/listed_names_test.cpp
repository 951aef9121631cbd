// Folder and file names that are not UTF-8 (a Latin-1 "été", bytes of code
// page 936) reach their entries again through every path the program builds.
#include <gtest/gtest.h>

#include "project/files.h"
#include "project/paths.h"
#include "styles/component_rule.h"
#include "styles/style_values_file.h"
#include "support/component_folders.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;

const std::string kLatin1 = "\xE9t\xE9";      // "été" in Latin-1: E9 74 forms a GB18030 pair
const std::string kCodePage = "\xD6\xF7\xCC\xE2";  // 主题 in code page 936

TEST(ListedNames, StyleFilesOfFoldersWithNamesThatAreNotUtf8) {
  ScratchFolder project;
  for (const std::string& name : {kLatin1, kCodePage})
    writeBytes(project.path() / name / "theme_values.xml", "\xEF\xBB\xBF<x><color name=\"a\">#fff</color></x>");
  const auto components = test::componentFolders(test::fsPath(project.path()));
  ASSERT_EQ(components.size(), 2u);
  for (const ComponentItem& component : components) {
    const FsPath file = styleValuesFsPath(test::fsPath(project.path()), component.listedName);
    const auto entries = readStyleValuesFile(file);
    ASSERT_EQ(entries.size(), 1u) << component.listedName;
    EXPECT_TRUE(writeStyleValuesFile(file, {{"b", "color", "#000", ""}})) << component.listedName;
    EXPECT_NE(readBytes(project.path() / component.listedName.bytes() / "theme_values.xml").find("name=\"b\""),
              std::string::npos);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project.path()), {}), 2) << "nothing written elsewhere";
}

TEST(ListedNames, ArchivesCarryThemThereAndBack) {
  ScratchFolder dir;
  writeBytes(dir.path() / "tree" / kLatin1 / (kCodePage + ".txt"), "inside");
  writeBytes(dir.path() / "tree" / ("caf\xE9"), "coffee");
  ASSERT_EQ(compressPath(dir / "tree", dir / "a.zip"), 1);
  ASSERT_EQ(extractArchive(dir / "a.zip", dir / "out"), 1);
  EXPECT_EQ(readBytes(dir.path() / "out" / kLatin1 / (kCodePage + ".txt")), "inside");
  EXPECT_EQ(readBytes(dir.path() / "out" / "caf\xE9"), "coffee");
}

}  // namespace
}  // namespace quillora
