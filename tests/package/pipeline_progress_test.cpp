// The progress counts the pipelines hand their windows: in order, one step
// after another, each from 0 to its total.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "package/pack.h"
#include "package/unpack.h"
#include "project/encoding.h"
#include "support/path_text.h"
#include "support/scratch.h"
#include "zip/zip_pool.h"
#include "zip/zip_reader.h"
#include "zip/zip_test_support.h"
#include "zip/zip_writer.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using test::ScratchFolder;
using test::text;
using test::Tree;
using test::writeTree;

// What a pipeline reported, statuses and counts in the order they came.
struct Report {
  struct Count {
    std::uint64_t done, total;
    Text during;  // the status shown when it came
  };
  std::vector<Text> statuses;
  std::vector<Count> counts;
  std::mutex mutex;
  Text status() const { return statuses.empty() ? Text() : statuses.back(); }

  // The totals of the steps, one after another; each step is checked to run
  // from 0 to its total without going back.
  std::vector<std::uint64_t> stepTotals() const {
    std::vector<std::uint64_t> totals;
    for (std::size_t i = 0; i < counts.size(); ++i) {
      const Count& c = counts[i];
      const bool starts = i == 0 || (counts[i - 1].done == counts[i - 1].total && c.done == 0);
      if (starts) {
        EXPECT_EQ(c.done, 0u) << "a step starts at 0";
        totals.push_back(c.total);
      } else {
        EXPECT_EQ(c.total, totals.back());
        EXPECT_GE(c.done, counts[i - 1].done);
      }
      if (i + 1 == counts.size() || counts[i + 1].done == 0) {
        EXPECT_EQ(c.done, c.total) << "a step ends at its total";
      }
    }
    return totals;
  }
};

std::uint64_t fileBytes(const fs::path& folder) {
  std::uint64_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return bytes;
}

const Tree kProject = {
    {"description.xml", "<theme><title>Red</title></theme>"},
    {"wallpaper/default_wallpaper.jpg", std::string(70000, 'w')},
    {"wallpaper/lock/l.png", std::string(3000, 'l')},
    {"com.android.contacts/theme_values.xml", std::string(5000, 'v')},
    {"com.android.contacts/res/drawable-xhdpi/a.png", std::string(900, 'a')},
    {"framework-res/theme_values.xml", "<MIUI_Theme_Values/>"},
    {"notes.txt", "packed as it is"},
};

TEST(PipelineProgress, PackCountsTheProjectsBytesThenThePackagesInOrder) {
  ScratchFolder dir;
  const fs::path project = dir.path() / "Red";
  writeTree(project, kProject);
  Report report;
  PackContext context;
  // Counts come from the pipeline's worker threads while statuses come from its own.
  context.setStatus = [&](const Text& status) {
    std::lock_guard lock(report.mutex);
    report.statuses.push_back(status);
  };
  context.progress = [&](std::uint64_t done, std::uint64_t total) {
    std::lock_guard lock(report.mutex);
    report.counts.push_back({done, total, report.status()});
  };
  const fs::path package = dir.path() / "Red.mtz";
  packProject(text(package), AppState{text(project), "Red", "", 480, 800, 0}, context);
  ASSERT_EQ(report.status(), "封包完成"_text);

  // Every file of the project is packed, the root's too, while the work folder is built.
  const std::uint64_t packed = fileBytes(project);
  const std::vector<std::uint64_t> totals = report.stepTotals();
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals[0], packed);
  // On one thread each step moves the count while its status shows; on more,
  // component archives are built alongside the steps that follow them, so
  // their counts may come under a later status, though still before the package's.
  const std::vector<Text> steps = {"复制wallpaper"_text, "压缩com.android.contacts"_text, "压缩framework-res"_text};
  auto shownAt = [&](const Text& status) {
    return std::find(report.statuses.begin(), report.statuses.end(), status) - report.statuses.begin();
  };
  const auto packageShown = shownAt("压缩主题包"_text);
  for (const Text& step : steps) {
    bool moved = false;
    for (const Report::Count& c : report.counts) {
      const bool duringIt = workThreads() == 1 ? c.during == step
                                               : shownAt(c.during) >= shownAt(step) && shownAt(c.during) < packageShown;
      moved = moved || (duringIt && c.done > 0);
    }
    EXPECT_TRUE(moved) << textToUtf8(step) << " moves the count";
  }
  bool reachedBeforePackage = false;
  for (const Report::Count& c : report.counts)
    reachedBeforePackage = reachedBeforePackage || (c.during != "压缩主题包"_text && c.total == packed && c.done == packed);
  EXPECT_TRUE(reachedBeforePackage) << "the work folder is complete before the package is written";

  // Then the package: every file of the work folder, whose component archives
  // are smaller than their folders.
  const std::uint64_t written = totals[1];
  const std::uint64_t archives =
      70000 + 3000 + kProject.at("description.xml").size() + kProject.at("notes.txt").size();
  EXPECT_GT(written, archives);
  EXPECT_LT(written, archives + 5000 + 900);
  EXPECT_EQ(report.counts.back().done, written);
  EXPECT_EQ(report.counts.back().during, "压缩主题包"_text) << "no count after the work";
}

TEST(PipelineProgress, UnpackCountsThePackagesEntriesThenItsRootFiles) {
  ScratchFolder dir;
  const fs::path root = dir.path() / "root";
  writeTree(root, kProject);
  fs::remove_all(root / "com.android.contacts");
  writeTree(dir.path() / "contacts", {{"theme_values.xml", "<MIUI_Theme_Values/>"}, {"res/a.png", "a"}});
  ASSERT_EQ(compressPath(text(dir.path() / "contacts"), text(root / "com.android.contacts")), zipSuccess);
  const fs::path package = dir.path() / "Red.mtz";
  ASSERT_EQ(compressPath(text(root), text(package)), zipSuccess);
  const std::optional<ArchivePlan> plan = planArchive(test::fsPath(package));
  ASSERT_TRUE(plan);

  Report report;
  UnpackContext context;
  fs::create_directories(dir.path() / "prog");
  context.programFolder = text(dir.path() / "prog");
  // Counts come from the pipeline's worker threads while statuses come from its own.
  context.setStatus = [&](const Text& status) {
    std::lock_guard lock(report.mutex);
    report.statuses.push_back(status);
  };
  context.progress = [&](std::uint64_t done, std::uint64_t total) {
    std::lock_guard lock(report.mutex);
    report.counts.push_back({done, total, report.status()});
  };
  AppState state;
  ASSERT_EQ(unpackPackage(text(package), state, context), 1);

  // The package's entries, then its root files: description.xml, notes.txt
  // and the component archive, each counted once its turn is over.
  EXPECT_EQ(report.stepTotals(), (std::vector<std::uint64_t>{plan->entries, 3}));
  for (const Report::Count& c : report.counts)
    if (c.total == plan->entries && c.done > 0) {
      EXPECT_EQ(c.during, "正在解压Red.mtz"_text);
    }
}

TEST(PipelineProgress, TheZipCallsCountEveryFileAndEntry) {
  ScratchFolder dir;
  writeTree(dir.path() / "src", kProject);
  std::vector<std::uint64_t> sizes;
  ASSERT_EQ(compressPath(text(dir.path() / "src"), text(dir.path() / "a.zip"),
                         [&](std::uint64_t bytes) { sizes.push_back(bytes); }),
            zipSuccess);
  EXPECT_EQ(sizes.size(), kProject.size()) << "once a file";
  std::uint64_t sum = 0;
  for (std::uint64_t s : sizes) sum += s;
  EXPECT_EQ(sum, fileBytes(dir.path() / "src"));

  const std::optional<ArchivePlan> plan = planArchive(test::fsPath(dir.path() / "a.zip"));
  ASSERT_TRUE(plan);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  ExtractOptions counting;
  counting.entryDone = [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
  ASSERT_EQ(extractArchiveWith(test::fsPath(dir.path() / "a.zip"), test::fsPath(dir.path() / "out"), counting)
                .end,
            ExtractEnd::Done);
  ASSERT_EQ(calls.size(), plan->entries + 1);
  for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], std::make_pair(std::uint64_t(i), plan->entries));
}

}  // namespace
}  // namespace quillora
