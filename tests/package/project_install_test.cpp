// Installs that meet: two unpacks of one name at once, and a project swapped
// for a link while it is installed.
#include "package/project_install.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "app/headless_verbs.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "support/thread_count.h"
#include "zip/zip_test_support.h"

// Runs real unpacks under contention and judges them by the folder trees left on disk. The
// packages are built in memory so that each file's content tells which package it came from. The
// first test unpacks each package alone to get reference trees, then races two threads and
// compares the result with those. The second runs a separate helper process that keeps exchanging
// a project folder with a symlink while the unpack works, and stops it before reading any tree.
extern char** environ;

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::buildArchive;
using test::EntrySpec;
using test::ScratchFolder;
using test::Tree;
using test::treeOf;
using test::writeBytes;
using test::writeTree;
using test::text;

constexpr std::uint32_t kFolder = 0x41C00010;

// Two packages of one name that share some paths and not others, so that a
// mix of both shows.
std::string package(char which) {
  std::vector<EntrySpec> entries = {{"description.xml", std::string("<title>") + which + "</title>"},
                                    {"wallpaper/", "", kFolder}};
  // Both packages use the same forty names and sizes, 3000 to 3039 bytes, so only the fill
  // character tells whose file was written. The second test counts these forty files, so the two
  // numbers must change together.
  for (int i = 0; i < 40; ++i)
    entries.push_back({"wallpaper/w" + std::to_string(i) + ".jpg", std::string(3000 + i, which)});
  // This name differs between the packages, so a file left over from the losing package shows up
  // as an extra path.
  entries.push_back({std::string("only-") + which + ".txt", "only"});
  entries.push_back({"com.android.contacts", buildArchive({{"theme_values.xml", std::string("<v>") + which + "</v>"}})});
  return buildArchive(entries);
}

TEST(UnpackInstall, TwoUnpacksOfOneNameAtOnceEndWithOneWholeProject) {
  const test::ThreadCount threads("16");
  ScratchFolder dir;
  writeBytes(dir.path() / "a/Red.mtz", package('a'));
  writeBytes(dir.path() / "b/Red.mtz", package('b'));
  // What each gives alone.
  Tree alone[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path program = test::makeProgramFolder(dir.path() / ("alone" + std::to_string(i)));
    std::ostringstream out, err;
    ASSERT_EQ(unpackVerb(text(dir.path() / (i ? "b" : "a") / "Red.mtz"), text(program), Text(), false, out, err),
              exitSuccess);
    alone[i] = treeOf(program / "themes/Red");
  }
  // If both packages gave equal trees, the comparisons below could not tell one winner from the
  // other or from a mix.
  ASSERT_NE(alone[0], alone[1]);

  for (const bool replace : {false, true}) {
    for (int round = 0; round < 30; ++round) {
      SCOPED_TRACE((replace ? "--replace, round " : "--keep, round ") + std::to_string(round));
      // Each round gets its own program folder, such as run1-7 for round 7 with replace. Under
      // --keep, a project from an earlier round would otherwise make both unpacks fail.
      const fs::path program = test::makeProgramFolder(dir.path() / ("run" + std::to_string(replace) + "-" +
                                                                     std::to_string(round)));
      int codes[2] = {-1, -1};
      std::ostringstream errs[2];
      std::atomic<int> ready{0};
      auto run = [&](int i) {
        std::ostringstream out;
        // Each thread counts itself in and yields until both have arrived, so the two unpacks
        // start close together. Without this the first could finish before the second thread
        // begins. Each thread writes only its own slot of codes and errs, which are read after the
        // joins.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        codes[i] = unpackVerb(text(dir.path() / (i ? "b" : "a") / "Red.mtz"), text(program), Text(), replace, out,
                              errs[i]);
      };
      std::thread first(run, 0), second(run, 1);
      first.join();
      second.join();

      const Tree project = treeOf(program / "themes/Red");
      EXPECT_TRUE(project == alone[0] || project == alone[1]) << "a mix of both packages";
      // The one extra entry is the Red folder itself; a leftover working folder or file would
      // raise the count.
      EXPECT_EQ(treeOf(program / "themes").size(), project.size() + 1) << "nothing left beside the project";
      if (replace) {
        EXPECT_EQ(codes[0], exitSuccess) << errs[0].str();
        EXPECT_EQ(codes[1], exitSuccess) << errs[1].str();
        continue;
      }
      // Under --keep one installs and the other finds the project there.
      ASSERT_NE(codes[0], codes[1]);
      // With two contestants, 1 - won is the loser: if codes[1] holds the success, won is 1 and
      // the loser's code and message are at index 0.
      const int won = codes[0] == exitSuccess ? 0 : 1;
      EXPECT_EQ(codes[1 - won], exitFailure);
      EXPECT_EQ(errs[1 - won].str(),
                textToUtf8("工程已经存在，保留原有工程，没有解包："_text + text(program / "themes/Red") + "（要替换它，加 --replace）"_text) +
                    "\n");
      EXPECT_EQ(project, alone[won]);
    }
  }
}

// The helper beside the running test program, where a run as another user
// copies both; else the one the build made.
std::string folderSwapperProgram() {
  std::error_code error;
  // When the link can't be read the path comes back empty and beside becomes a bare relative name,
  // so the error is tested before the access check.
  const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path() / "folder_swapper";
  return !error && ::access(beside.c_str(), X_OK) == 0 ? beside.string() : std::string(QUILLORA_FOLDER_SWAPPER);
}

// Swaps the two paths in a loop until it is stopped.
class FolderSwapper {
 public:
  FolderSwapper(const fs::path& a, const fs::path& b) {
    // Named strings keep the argv pointers valid throughout the spawn call.
    const std::string program = folderSwapperProgram(), first = a.string(), second = b.string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(first.c_str()),
                    const_cast<char*>(second.c_str()), nullptr};
    // posix_spawn reports failure through its return value and may leave the pid unspecified, so
    // it is set back to -1, which running() and stop() take as no child.
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
  }
  ~FolderSwapper() { stop(); }
  bool running() const { return pid_ > 0; }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Forgetting the pid makes a second stop() do nothing. The destructor runs after the explicit
    // stop, and by then the reaped pid could belong to another process.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(UnpackInstall, AProjectSwappedForALinkNeverSendsAnythingOutside) {
  ScratchFolder dir;
  writeBytes(dir.path() / "dl/Red.mtz", package('a'));
  const Tree outsideTree = {{"keep.txt", "outside"}};
  struct Case {
    const char* what;
    Tree project;  // what stands at the project's name before
  };
  const Case cases[] = {
      {"a folder reused entry by entry", {{"mine.txt", "mine"}}},
      {"a project replaced", {{"description.xml", "<title>old</title>"}, {"mine.txt", "mine"}}},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
      // The project's file count, 1 or 2, keeps the cases' folders apart, as in r0-1 and r0-2. A
      // new case with an equal count would land in a folder already used.
      const fs::path base = dir.path() / ("r" + std::to_string(round) + "-" + std::to_string(c.project.size()));
      const fs::path program = test::makeProgramFolder(base / "prog"), themes = program / "themes";
      const fs::path outside = base / "outside";
      writeTree(outside, outsideTree);
      writeTree(themes / "Red", c.project);
      fs::create_symlink(outside, themes / "Swap");

      // Declared after the scratch folder, so when an assertion leaves the test early the helper
      // is killed before that folder is destroyed.
      FolderSwapper swapper(themes / "Red", themes / "Swap");
      ASSERT_TRUE(swapper.running());
      // Under way before the unpack starts.
      bool swapped = false;
      // Red starts as a real folder, so seeing a symlink there proves a swap has happened. The
      // wait gives up after 5000 sleeps of a millisecond, about five seconds or more.
      for (int i = 0; i < 5000 && !swapped; ++i) {
        swapped = fs::is_symlink(themes / "Red");
        if (!swapped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(swapped) << "the helper never swapped";
      AppState state;
      UnpackContext context;
      context.programFolder = text(program);
      context.askReplace = [](const Text&) { return true; };
      const UnpackResult result = unpackPackageResult(text(dir.path() / "dl/Red.mtz"), state, context);
      // The helper must be gone before the checks, or names could change between the symlink test
      // and the reading of the tree.
      swapper.stop();

      EXPECT_EQ(treeOf(outside), outsideTree);
      // Timing decides whether the install gets through, so either outcome is accepted, but the
      // outside folder must be unchanged in both.
      EXPECT_TRUE(result.outcome == UnpackOutcome::Installed || result.outcome == UnpackOutcome::CannotInstall)
          << result.message;
      // Installed, the whole package is in a folder of the themes folder,
      // under whichever of the two names the swaps left it.
      if (result.outcome != UnpackOutcome::Installed) continue;
      int whole = 0;
      for (const char* name : {"Red", "Swap"}) {
        if (fs::is_symlink(themes / name)) continue;
        const Tree tree = treeOf(themes / name);
        // The condition adds 0 or 1 per name. The link is skipped above, so a total of 1 means the
        // real folder holds the complete package, whichever name it has.
        whole += tree.count("only-a.txt") && tree.count("description.xml") &&
                 tree.at("description.xml") == "<title>a</title>" && treeOf(themes / name / "wallpaper").size() == 40;
      }
      EXPECT_EQ(whole, 1);
    }
  }
}

}  // namespace
}  // namespace quillora
