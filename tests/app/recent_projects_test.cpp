#include "app/recent_projects.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(RecentProjects, TheNewestComesFirstOnceAndTheListKeepsEight) {
  struct Case {
    std::vector<Text> before;
    Text opened;
    std::vector<Text> after;
  };
  const Case cases[] = {
      {{}, "/t/a", {"/t/a"}},
      {{"/t/a", "/t/b"}, "/t/c", {"/t/c", "/t/a", "/t/b"}},
      {{"/t/a", "/t/b", "/t/c"}, "/t/c", {"/t/c", "/t/a", "/t/b"}},  // moves up, not twice
      {{"/t/1", "/t/2", "/t/3", "/t/4", "/t/5", "/t/6", "/t/7", "/t/8"}, "/t/9",
       {"/t/9", "/t/1", "/t/2", "/t/3", "/t/4", "/t/5", "/t/6", "/t/7"}},
      {{"/t/a", "", "/t/a", "/t/b"}, "/t/b", {"/t/b", "/t/a"}},  // as an edited settings file may hold them
      {{"/t/A"}, "/t/a", {"/t/a", "/t/A"}},  // letter case tells folders apart here
  };
  for (const Case& c : cases) EXPECT_EQ(withRecentProject(c.before, c.opened), c.after) << c.opened;
}

}  // namespace
}  // namespace quillora
