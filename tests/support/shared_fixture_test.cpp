// A shared fixture is built once however many processes ask for it at once,
// and a failed build leaves nothing that a later asking would take as whole.
#include "support/shared_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/scratch.h"

namespace quillora::test {
namespace {

namespace fs = std::filesystem;

TEST(SharedFixture, ProcessesAskingAtOnceShareOneBuild) {
  ScratchFolder scratch;
  const fs::path root = scratch.path() / "fixtures", builds = scratch.path() / "builds";
  fs::create_directories(builds);
  ::setenv("QUILLORA_TEST_FIXTURES", root.c_str(), 1);
  // Where a fixture goes when the shared folder fails it.
  const char* given = std::getenv("QUILLORA_TEST_TMP");
  const std::string testTmp = given ? given : "";
  ::setenv("QUILLORA_TEST_TMP", (scratch.path() / "own").c_str(), 1);
  auto ask = [&] {
    return sharedFixture("two-files", [&](const fs::path& folder) {
      // Each build leaves a mark of its own, and takes long enough for the others to arrive.
      writeBytes(builds / std::to_string(::getpid()), "");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      writeBytes(folder / "a", "a");
      writeBytes(folder / "sub" / "b", "b");
      return true;
    });
  };
  std::vector<pid_t> children;
  for (int i = 0; i < 4; ++i) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(ask() == root / "two-files" ? 0 : 1);
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(builds), fs::directory_iterator()), 1) << "built once";
  EXPECT_EQ(ask(), root / "two-files");
  EXPECT_EQ(readBytes(root / "two-files" / "sub" / "b"), "b");
  EXPECT_EQ(std::distance(fs::directory_iterator(builds), fs::directory_iterator()), 1) << "kept for later runs";
  // Readable by every user whatever the umask it was built under.
  EXPECT_EQ(fs::status(root / "two-files" / "sub" / "b").permissions() & fs::perms::others_read, fs::perms::others_read);

  const fs::path failed = sharedFixture("fails", [](const fs::path& folder) {
    writeBytes(folder / "half", "");
    return false;
  });
  EXPECT_TRUE(failed.empty());
  EXPECT_FALSE(fs::exists(root / "fails"));
  EXPECT_FALSE(fs::exists(scratch.path() / "own" / "fixtures" / "fails"));
  ::unsetenv("QUILLORA_TEST_FIXTURES");
  if (testTmp.empty()) ::unsetenv("QUILLORA_TEST_TMP");
  else ::setenv("QUILLORA_TEST_TMP", testTmp.c_str(), 1);
}

}  // namespace
}  // namespace quillora::test
