// Packages in the shapes real tools and theme repositories give them come back
// from unpack + pack as they were: the same entries of the same kinds, and the
// same bytes in every file of every archive. A real reader (Python's zipfile)
// describes both packages, so our own reading is not what is compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "zip/zip_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::runCommand;
using test::shellQuoted;
using test::text;
using test::Tree;
using test::writeBytes;
using test::writeTree;

// One line per entry, sorted: its kind (folder, archive, file), its name and
// the digest of its bytes. Folders implied by a path count as listed; archives
// at the root (components) are described entry by entry below their name,
// archives elsewhere (widget packages) by their bytes.
const char* const kDescribe = R"(
import hashlib, io, sys, zipfile

def describe(archive, prefix, lines, root):
    for info in archive.infolist():
        name = info.filename
        parts = name.rstrip('/').split('/')
        for i in range(1, len(parts)):
            lines.add('folder ' + prefix + '/'.join(parts[:i]) + '/')
        if name.endswith('/'):
            lines.add('folder ' + prefix + name)
            continue
        data = archive.read(info)
        digest = hashlib.sha256(data).hexdigest()
        if data[:4] in (b'PK\x03\x04', b'PK\x05\x06'):
            if root and '/' not in name:
                lines.add('archive ' + prefix + name)
                describe(zipfile.ZipFile(io.BytesIO(data)), prefix + name + ' > ', lines, False)
            else:
                lines.add('archive ' + prefix + name + ' ' + digest)
        else:
            lines.add('file ' + prefix + name + ' ' + digest)

lines = set()
describe(zipfile.ZipFile(sys.argv[1]), '', lines, True)
print('\n'.join(sorted(lines)))
)";

struct Tools {
  fs::path scratch;

  std::string describe(const fs::path& package) const {
    const fs::path script = scratch / "describe.py";
    if (!fs::exists(script)) writeBytes(script, kDescribe);
    const test::CommandResult run = runCommand("python3 " + shellQuoted(script) + " " + shellQuoted(package));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
  }

  // The folder's tree as the named tool archives it, run inside the folder.
  std::string archived(const Tree& tree, const std::string& tool) const {
    static int made = 0;
    const fs::path folder = scratch / ("tree" + std::to_string(made)),
                   archive = scratch / ("made" + std::to_string(made++) + ".zip");
    writeTree(folder, tree);
    const std::map<std::string, std::string> commands = {
        {"zip", "zip -q -r -8 $OUT ."},
        {"zip -D", "zip -q -r -D $OUT ."},  // no folder entries
        {"7-Zip", "7z a -tzip -bd -bso0 -bsp0 $OUT ."},
        {"bsdtar", "bsdtar --format zip -cf $OUT *"},
        {"zipfile", "python3 -c \"import os, sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                    "for root, dirs, files in os.walk('.'):\n"
                    "    for f in sorted(files): z.write(os.path.join(root, f)[2:])\n"
                    "z.close()\" $OUT"},
    };
    std::string command = commands.at(tool);
    command.replace(command.find("$OUT"), 4, shellQuoted(archive));
    const test::CommandResult run = runCommand("cd " + shellQuoted(folder) + " && " + command);
    EXPECT_EQ(run.exitCode, 0) << tool << ": " << run.output;
    return test::readBytes(archive);
  }
};

const char* const kDescription =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n<title><![CDATA[Dusk]]></title>\n"
    "<titles><title locale=\"en_US\"><![CDATA[Dusk]]></title></titles>\n<version>1.0.0</version>\n"
    "<uiVersion>15</uiVersion>\n</theme>\n";

// Seven components as packages from theme repositories hold them, each made
// by another tool, beside the resource folders; the package made by Info-ZIP.
Tree sevenComponentRoot(const Tools& tools) {
  const std::string picture = test::randomBytes(3000, 7);
  return {
      {"description.xml", kDescription},
      {"wallpaper/default_wallpaper.jpg", test::randomBytes(9000, 1)},
      {"wallpaper/default_lock_wallpaper.jpg", test::randomBytes(8000, 2)},
      {"preview/preview_launcher_0.jpg", test::randomBytes(4000, 3)},
      {"fonts/Roboto-Regular.ttf", test::noise(6000, 4)},
      {"boots/bootanimation.zip", test::buildArchive({test::fileEntry("part0/00001.png", picture, 0)})},
      {"ringtones/ringtone.ogg", test::randomBytes(2000, 5)},
      {"framework-res", tools.archived({{"theme_values.xml", "<MIUI_Theme_Values/>"},
                                        {"res/drawable-xxhdpi/btn.9.png", picture}},
                                       "zip")},
      {"com.android.systemui", tools.archived({{"theme_values.xml", "<MIUI_Theme_Values/>"},
                                               {"nightmode/theme_values.xml", "<MIUI_Theme_Values/>"},
                                               {"nightmode/res/drawable-xxhdpi/a.png", picture}},
                                              "zip -D")},
      {"com.android.settings", tools.archived({{"theme_values.xml", "<MIUI_Theme_Values/>"}}, "zipfile")},
      {"com.miui.home", tools.archived({{"theme_values.xml", "<v/>"}, {"res/drawable-xxhdpi/icon.png", picture}},
                                       "7-Zip")},
      {"icons", tools.archived({{"res/drawable-xxhdpi/com.android.browser.png", picture}}, "bsdtar")},
      {"lockscreen", tools.archived({{"advance/manifest.xml", "<Lockscreen/>"}, {"advance/bg.jpg", picture}},
                                    "zip -D")},
      {"com.android.contacts", tools.archived({{"theme_values.xml", "<v/>"}, {"res/", ""}}, "7-Zip")},
  };
}

// HyperOS: plugin_config.xml at the root, widget packages in gadgets/ and
// maml/, and a root archive of packages only, which is no component.
Tree hyperOsRoot(const Tools& tools) {
  const std::string widget = tools.archived({{"manifest.xml", "<Widget/>"}, {"preview.png", "p"}}, "zip");
  return {
      {"description.xml", kDescription},
      {"plugin_config.xml", "<?xml version=\"1.0\"?>\n<plugins/>\n"},
      {"wallpaper/default_wallpaper.jpg", test::randomBytes(9000, 8)},
      {"gadgets/clock_2x4.mtz", widget},
      {"gadgets/photo/photo_2x2.mtz", widget},
      {"maml/y.mrc", tools.archived({{"manifest.xml", "<Maml/>"}}, "7-Zip")},
      {"com.miui.widgets", tools.archived({{"a.mrc", widget}, {"b.mtz", widget}}, "zipfile")},
      {"com.android.systemui", tools.archived({{"theme_values.xml", "<v/>"}}, "zip")},
  };
}

TEST(PackRoundTrip, UnpackThenPackGivesBackThePackage) {
  for (const char* tool : {"/usr/bin/zip", "/usr/bin/7z", "/usr/bin/bsdtar", "/usr/bin/python3", "/usr/bin/unzip"})
    if (!test::haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  struct Case {
    const char* what;
    std::function<Tree(const Tools&)> root;
    const char* outerTool;
  };
  const Case cases[] = {
      {"seven components made by four tools, packed by Info-ZIP", sevenComponentRoot, "zip"},
      {"seven components, packed by 7-Zip", sevenComponentRoot, "7-Zip"},
      {"HyperOS widget packages, packed without folder entries", hyperOsRoot, "zip -D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchFolder dir;
    const Tools tools{dir.path()};
    const fs::path first = dir.path() / "Dusk.mtz";
    writeBytes(first, tools.archived(c.root(tools), c.outerTool));

    const fs::path program = test::makeProgramFolder(dir.path() / "program");
    AppState state;
    UnpackContext unpackContext;
    unpackContext.programFolder = text(program);
    ASSERT_EQ(unpackPackage(text(first), state, unpackContext), 1);
    const fs::path second = dir.path() / "Dusk-again.mtz";
    const PackOutcome packed = packProjectExplained(text(second), state, PackContext{});
    ASSERT_EQ(packed.end, PackEnd::Done) << textToUtf8(packed.status);

    EXPECT_TRUE(test::unzipTestPasses(second));
    const std::string before = tools.describe(first);
    EXPECT_NE(before.find("archive com.android.systemui\n"), std::string::npos) << before;
    EXPECT_EQ(tools.describe(second), before);
  }
}

// A theme repository keeps the package's outer level unpacked and each
// component as its archive: packed, it is what Info-ZIP makes of the folder.
TEST(PackRoundTrip, ARepositoryLayoutPacksAsInfoZipArchivesIt) {
  for (const char* tool : {"/usr/bin/zip", "/usr/bin/7z", "/usr/bin/bsdtar", "/usr/bin/python3"})
    if (!test::haveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  test::ScratchFolder dir;
  const Tools tools{dir.path()};
  const fs::path project = dir.path() / "Dusk";
  writeTree(project, test::merged(sevenComponentRoot(tools), hyperOsRoot(tools)));
  const fs::path reference = dir.path() / "reference.mtz";
  writeBytes(reference, tools.archived(test::treeOf(project), "zip"));

  AppState state{text(project), "Dusk", "", 0, 0, 0};
  const fs::path package = dir.path() / "Dusk.mtz";
  const PackOutcome packed = packProjectExplained(text(package), state, PackContext{});
  ASSERT_EQ(packed.end, PackEnd::Done) << textToUtf8(packed.status);
  EXPECT_EQ(tools.describe(package), tools.describe(reference));
}

}  // namespace
}  // namespace quillora
