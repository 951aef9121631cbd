// Starting the editor: the arguments reach it byte for byte, and a program
// that cannot start costs nothing but itself.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/start_detached.h"
#include "support/path_text.h"
#include "support/scratch.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The started program runs on its own, so its output is waited for.
std::string awaitBytes(const fs::path& file, std::size_t size) {
  for (int i = 0; i < 500; ++i) {
    std::error_code error;
    if (fs::file_size(file, error) >= size && !error) return test::readBytes(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return test::readBytes(file);
}

TEST(StartDetached, PassesArgumentsThatAreNoUtf8Unchanged) {
  test::ScratchFolder folder;
  const fs::path out = folder.path() / "out";
  const std::string name = "\xD6\xF7\xCC\xE2 a\xFF.xml";  // GB18030 bytes and a space
  startDetached(FsPath("/bin/sh"), {FsPath("-c"), FsPath("printf %s \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\""),
                                    FsPath("sh"), FsPath(name), test::fsPath(out)});
  EXPECT_EQ(awaitBytes(out, name.size()), name);
}

TEST(StartDetached, AProgramThatIsMissingReturnsAndLeavesTheCallerRunning) {
  test::ScratchFolder folder;
  startDetached(test::fsPath(folder.path() / "no-such-editor"), {FsPath("file.xml")});
  const fs::path out = folder.path() / "after";
  startDetached(FsPath("/bin/sh"), {FsPath("-c"), FsPath("printf done > \"$1\""), FsPath("sh"), test::fsPath(out)});
  EXPECT_EQ(awaitBytes(out, 4), "done");
}

}  // namespace
}  // namespace quillora
