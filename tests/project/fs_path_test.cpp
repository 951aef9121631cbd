// A file-system path is its own type: a text reaches it only through the
// conversion, and joining, splitting and comparing work on its bytes.
#include "project/fs_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "project/paths.h"

namespace quillora {
namespace {

// A text and a path never stand in for each other unconverted, either way.
static_assert(!std::is_convertible_v<Text, FsPath>);
static_assert(!std::is_convertible_v<FsPath, Text>);
// Binding a const reference could make a temporary FsPath unseen, so parameters taken by reference
// are held to the same rule as values.
static_assert(!std::is_convertible_v<const Text&, const FsPath&>);
static_assert(!std::is_convertible_v<const char*, FsPath>, "only a literal, checked as ASCII when compiled");
// This asks about explicit construction too, where is_convertible above covers only the implicit
// kind: a view has to be copied into a std::string first.
static_assert(!std::is_constructible_v<FsPath, std::string_view>);
static_assert(!std::is_constructible_v<Text, FsPath>);
static_assert(std::is_constructible_v<FsPath, std::string>, "bytes already on disk, said outright");

// Two bytes a character here and three in UTF-8, so a path left unconverted differs in length as
// well as in content.
const std::string kThemeText = "\xD6\xF7\xCC\xE2";      // 主题 in the system code page
const std::string kThemeUtf8 = "\xE4\xB8\xBB\xE9\xA2\x98";  // 主题 as the file system names it

TEST(FsPath, JoinsAChildWithOneSeparatorAndAppendsASuffix) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // An empty folder adds no separator, since "/a" would turn a relative name into an absolute one;
  // a folder that already ends in "/" gets no second one; and the child may hold separators
  // itself.
  for (const Case& c : std::vector<Case>{{"", "a", "a"},
                                         {"/", "a", "/a"},
                                         {"/x", "a", "/x/a"},
                                         {"/x/", "a", "/x/a"},
                                         {"x", "a/b", "x/a/b"}})
    EXPECT_EQ(FsPath(std::string(c.folder)) / FsPath(std::string(c.name)), FsPath(std::string(c.joined)))
        << c.folder << " + " << c.name;
  EXPECT_EQ(FsPath("/t") / "description.xml", FsPath("/t/description.xml"));
  // Unlike /, + puts the bytes end to end, so a suffix stays within the same name.
  EXPECT_EQ(FsPath(".a.new-") + "XXXXXX", FsPath(".a.new-XXXXXX"));
  EXPECT_EQ(FsPath("a") + FsPath(std::to_string(2)), FsPath("a2"));
}

TEST(FsPath, SplitsAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
    const char* parent;
    const char* parentFolder;
  };
  // parent and parentFolder part ways just where there is no separator: "a.mtz" has an empty
  // parent, but its folder is ".". For "/a.mtz" the separator itself is kept, as an empty parent
  // would lose the root. A trailing separator leaves the name empty.
  for (const Case& c : std::vector<Case>{{"/t/p/description.xml", "description.xml", "/t/p", "/t/p"},
                                         {"res/a.png", "a.png", "res", "res"},
                                         {"/a.mtz", "a.mtz", "/", "/"},
                                         {"a.mtz", "a.mtz", "", "."},
                                         {"a/", "", "a", "a"}}) {
    const FsPath path{std::string(c.path)};
    EXPECT_EQ(path.name(), FsPath(std::string(c.name))) << c.path;
    EXPECT_EQ(path.parent(), FsPath(std::string(c.parent))) << c.path;
    EXPECT_EQ(path.parentFolder(), FsPath(std::string(c.parentFolder))) << c.path;
  }
}

TEST(FsPath, ComparesAndHashesByItsBytesSoItKeysContainers) {
  const FsPath upper("Res"), lower("res"), utf8(kThemeUtf8);
  EXPECT_NE(upper, lower) << "letter case tells names apart on disk";
  EXPECT_EQ(upper.asciiLower(), lower);
  EXPECT_EQ(FsPath(kThemeUtf8 + "AB").asciiLower(), FsPath(kThemeUtf8 + "ab")) << "only A-Z change";
  EXPECT_TRUE(upper == "Res");
  EXPECT_FALSE(upper == "res");

  std::vector<FsPath> sorted{lower, utf8, upper};
  std::sort(sorted.begin(), sorted.end());
  // R is 0x52, r is 0x72 and the first UTF-8 byte is 0xE4; compared as signed chars, 0xE4 would be
  // negative and sort first.
  EXPECT_EQ(sorted, (std::vector<FsPath>{upper, lower, utf8})) << "byte order, high bytes last";
  // The second "Res" is a separate object with equal bytes, so it must hash and compare equal to
  // upper for the size to stay 2.
  std::unordered_set<FsPath> seen{upper, lower, FsPath("Res")};
  EXPECT_EQ(seen.size(), 2u);
  std::map<FsPath, int> byName{{upper, 1}, {lower, 2}};
  EXPECT_EQ(byName.at(FsPath("res")), 2);
}

TEST(FsPath, ATextBecomesTheUtf8BytesOnDiskAndComesBackAtTheEdge) {
  const Text folder = "/themes/" + kThemeText;
  const FsPath onDisk = toFsPath(folder);
  // The eight ASCII bytes stay and the four of the name become six: 12 bytes in, 14 out.
  EXPECT_EQ(onDisk.bytes(), "/themes/" + kThemeUtf8);
  EXPECT_EQ(onDisk, FsPath("/themes") / FsPath(kThemeUtf8)) << "converting the whole or joining the converted parts";
  EXPECT_STREQ(onDisk.c_str(), ("/themes/" + kThemeUtf8).c_str());
  EXPECT_EQ(fromFsName(onDisk), folder);
  EXPECT_EQ(fromFsName(onDisk.name()), kThemeText);
  EXPECT_EQ(toFsPath("/themes/plain"), FsPath("/themes/plain")) << "ASCII is the same bytes in both";
}

}  // namespace
}  // namespace quillora
