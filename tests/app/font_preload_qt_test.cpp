// The font configuration read ahead is the one fontconfig's own start gives:
// the same fonts, and every request matched to the same font and settings.
// Each case runs in a child process, since the current configuration belongs
// to the whole process and this one's toolkit already has one.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/font_preload_qt.h"
#include "support/scratch.h"

namespace quillora {
namespace {

// The child's verdict: empty when all held, else what failed.
std::string inChildProcess(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // Changes the body makes to the environment or to fontconfig end with the child. Failures must
    // come back as text, because a test assertion recorded here would be lost to the parent. The
    // child leaves through _exit, which skips the exit handlers and buffered output inherited from
    // the parent.
    const std::string verdict = body();
    const ssize_t ignored = ::write(pipeEnds[1], verdict.data(), verdict.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string verdict;
  char piece[512];
  // Reads until end of file, which comes only because the parent has closed its own write end.
  // Reading before waitpid keeps a long verdict from filling the pipe and leaving both processes
  // waiting.
  for (ssize_t got; (got = ::read(pipeEnds[0], piece, sizeof piece)) > 0;) verdict.append(piece, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A crashed child may have written nothing, which would otherwise pass for the empty verdict of
  // success.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not finish: " + verdict;
  return verdict;
}

std::string unparsed(FcPattern* pattern) {
  FcChar8* text = FcNameUnparse(pattern);
  std::string result = text ? reinterpret_cast<const char*>(text) : "";
  FcStrFree(text);
  return result;
}

std::vector<std::string> fontsOf(FcConfig* config) {
  std::vector<std::string> fonts;
  // The set belongs to the configuration, so it is not destroyed here.
  if (FcFontSet* set = FcConfigGetFonts(config, FcSetSystem))
    for (int i = 0; i < set->nfont; ++i) fonts.push_back(unparsed(set->fonts[i]));
  // Sorted, because the order in which fonts were found does not matter to the comparison.
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// What a toolkit asks for a text: the best font, then the first fallbacks.
std::vector<std::string> answerTo(FcConfig* config, const char* request) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
  // Fontconfig expects the configuration's substitutions first and then the defaults, both before
  // matching; skipping them would leave the configuration's rules out of the answer.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  std::vector<std::string> answer;
  // The match is a new pattern that the caller must destroy, unlike the fonts in fontsOf.
  FcPattern* best = FcFontMatch(config, pattern, &result);
  answer.push_back(best ? unparsed(best) : "none");
  if (best) FcPatternDestroy(best);
  if (FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result)) {
    // With the best match in front, an answer holds at most nine entries.
    for (int i = 0; i < std::min(sorted->nfont, 8); ++i) answer.push_back(unparsed(sorted->fonts[i]));
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return answer;
}

// The first line that differs, shortened: a font's description is long.
std::string difference(const std::vector<std::string>& mine, const std::vector<std::string>& theirs) {
  // Runs to the longer list's length, so that an extra entry on either side shows up against
  // "(none)".
  for (size_t i = 0; i < std::max(mine.size(), theirs.size()); ++i) {
    const std::string a = i < mine.size() ? mine[i] : "(none)";
    const std::string b = i < theirs.size() ? theirs[i] : "(none)";
    if (a == b) continue;
    size_t from = 0;
    while (from < a.size() && from < b.size() && a[from] == b[from]) ++from;
    // Keeps 40 characters of shared text before the difference: texts that part at position 100
    // are printed from position 60.
    from = from > 40 ? from - 40 : 0;
    return "answer " + std::to_string(i) + ": ..." + a.substr(from, 120) + " against ..." + b.substr(from, 120);
  }
  return "";
}

TEST(FontPreload, TheConfigurationReadAheadAnswersAsFontconfigsOwn) {
  const std::string verdict = inChildProcess([]() -> std::string {
    // Checked before asking for the current configuration, since fontconfig would otherwise load
    // its own and the test would compare that with itself.
    if (!loadFontConfiguration()) return "the stock configuration was not loaded";
    FcConfig* ours = FcConfigGetCurrent();
    // Builds a second configuration without making it current, so both exist side by side; this
    // one is the caller's to destroy.
    FcConfig* stock = FcInitLoadConfigAndFonts();
    if (!stock) return "fontconfig's own start failed";
    const std::vector<std::string> fonts = fontsOf(ours);
    // Two empty lists would compare equal and hide that nothing was loaded.
    if (fonts.empty()) return "no fonts";
    if (fonts != fontsOf(stock)) return "the fonts differ";
    for (const char* request : {"sans-serif:lang=zh-cn", "Sans Serif:pixelsize=12", "serif:lang=en:weight=200",
                                "monospace:slant=100", "WenQuanYi Micro Hei", "DejaVu Sans:lang=ja", "Helvetica"}) {
      const std::string differs = difference(answerTo(ours, request), answerTo(stock, request));
      if (!differs.empty()) return std::string(request) + ", " + differs;
    }
    FcConfigDestroy(stock);
    return "";
  });
  EXPECT_EQ(verdict, "");
}

TEST(FontPreload, AnUnusualConfigurationIsLeftToFontconfigsOwnStart) {
  test::ScratchFolder scratch;
  // Well formed and with a font folder, but naming no cache folder; the other two files are cut
  // off in mid-element and not there at all.
  const std::string withoutCache = scratch.path() / "no-cache.conf";
  std::ofstream(withoutCache) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                 "<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n";
  const std::string broken = scratch.path() / "broken.conf";
  std::ofstream(broken) << "<fontconfig><dir>";
  for (const std::string& file : {withoutCache, broken, (scratch.path() / "missing.conf").string()}) {
    // The variable is set inside the child and before loading, so neither the parent nor the next
    // file's case sees it.
    const std::string verdict = inChildProcess([&]() -> std::string {
      ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
      if (loadFontConfiguration()) return "read ahead";
      // Declining is not enough: fontconfig's normal start must still work afterwards in the same
      // process.
      if (!FcInit() || !FcConfigGetCurrent()) return "fontconfig's own start failed after it";
      return "";
    });
    EXPECT_EQ(verdict, "") << file;
  }
}

TEST(FontPreload, EndsItsThreadWhetherWaitedForOrNot) {
  const std::string verdict = inChildProcess([]() -> std::string {
    {
      FontPreload preload;
      // Waiting twice must be harmless. The object in the next block is destroyed without a wait,
      // and a thread left unjoined there would typically abort the child, which inChildProcess
      // reports.
      preload.wait();
      preload.wait();
    }
    { FontPreload unwaited; }
    return FcConfigGetCurrent() ? "" : "no configuration";
  });
  EXPECT_EQ(verdict, "");
}

}  // namespace
}  // namespace quillora
