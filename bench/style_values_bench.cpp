// Reading and writing a theme_values.xml of 20,000 entries with comments and
// other elements among them: the scan against a bare pass over the same bytes,
// and the writer.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "project/encoding.h"
#include "project/files.h"
#include "styles/style_values.h"
#include "styles/style_values_file.h"

using namespace quillora;

namespace {

// main expects the parser to return exactly this many rows, so comments and style blocks must not
// add to the count.
constexpr int kEntries = 20000;
// Odd, so that the middle element after sorting, times[3], is a true median.
constexpr int kRuns = 7;

Text makeFile() {
  const char* kinds[] = {"color", "integer", "string", "bool", "item", "drawable", "dimen"};
  Text text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- bench -->\n<MIUI_Theme_Values>\n";
  for (int i = 0; i < kEntries; ++i) {
    // The 7 must stay equal to the number of kinds; a larger divisor would read past the array.
    const std::string kind = kinds[i % 7];
    const std::string n = std::to_string(i);
    // The package attribute goes to i = 0, 3, 6 and so on, so entries with and without it are
    // mixed.
    text += "    <" + kind + " name=\"" + kind + "_name_" + n + "\"" + (i % 3 ? "" : " package=\"android\"") + ">";
    text += kind == "string" ? "\xCE\xC4\xD7\xD6 text " + n : "#ff" + n;  // two Chinese characters in code page 936
    text += "</" + kind + ">\n";
    if (i % 100 == 0) text += "    <!-- group " + n + " -->\n";
    // Twenty such blocks, at i = 0, 1000 and so on. Counting their inner items as entries would
    // give 20,020 rows and fail the check in main.
    if (i % 1000 == 0) text += "    <style name=\"s" + n + "\">\n        <item name=\"android:x\">1</item>\n    </style>\n";
  }
  return text + "</MIUI_Theme_Values>\n";
}

template <typename Work>
double medianMs(Work work) {
  double times[kRuns];
  for (double& t : times) {
    auto start = std::chrono::steady_clock::now();
    work();
    t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // Sorting lets one slow run, such as a first one on cold caches, fall to the end without moving
  // the result.
  std::sort(times, times + kRuns);
  return times[kRuns / 2];
}

}  // namespace

int main() {
  const Text text = makeFile();
  // The process id keeps two benches running at once out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("style-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const FsPath file((folder / "theme_values.xml").string());
  writeWholeFile(file, utf8FileBytes(text));

  std::size_t rows = 0, bytes = 0, brackets = 0;
  // The floor: one pass over the bytes that touches every "<".
  const double floorMs = medianMs([&] {
    // Reset on each run, or the count would add up over all seven.
    brackets = 0;
    // memchr returns null when no bracket is left, which ends the loop; ++p steps past the last
    // match so that it is not found again.
    for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '<', text.data() + text.size() - p))); ++p)
      ++brackets;
  });
  const double parseMs = medianMs([&] { rows = parseStyleValues(text).size(); });
  const double loadMs = medianMs([&] { rows = readStyleValuesDocument(file).entries.size(); });
  // Parsed outside the timers, so that the two steps below measure writing alone.
  const StyleValuesDocument document = parseStyleValuesDocument(text);
  const double formatMs = medianMs([&] { bytes = formatStyleValuesDocument(document).size(); });
  const double saveMs = medianMs([&] { writeStyleValuesDocument(file, document); });
  // Removed before the check, so that the failing exit leaves no folder behind either.
  std::filesystem::remove_all(folder);

  if (rows != static_cast<std::size_t>(kEntries) || brackets == 0) {
    std::fprintf(stderr, "unexpected result: %zu rows\n", rows);
    return 1;
  }
  std::printf("theme_values.xml, %d entries, %zu bytes of text, median of %d runs\n", kEntries, text.size(), kRuns);
  std::printf("%-44s %9s %9s\n", "step", "ms", "x floor");
  std::printf("%-44s %9.2f %9.1f\n", "find every \"<\" (memchr, the floor)", floorMs, 1.0);
  std::printf("%-44s %9.2f %9.1f\n", "parseStyleValues", parseMs, parseMs / floorMs);
  std::printf("%-44s %9.2f %9.1f\n", "read + decode + parse the file", loadMs, loadMs / floorMs);
  std::printf("%-44s %9.2f %9.1f\n", "formatStyleValuesDocument", formatMs, formatMs / floorMs);
  std::printf("%-44s %9.2f %9.1f\n", "format + encode + write the file (fsync)", saveMs, saveMs / floorMs);
  std::printf("(%zu bytes written)\n", bytes);
  return 0;
}
