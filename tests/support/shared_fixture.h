#pragma once
// Large fixtures that tests only read, built once and shared by every test
// process of a run (ctest -j starts one per test), by the reruns on one thread
// and as nobody, and by later runs: each is kept under the name of its recipe.
#include <filesystem>
#include <functional>
#include <string>

namespace quillora::test {

// The folder that `build` filled, called with an empty folder the first time
// any process asks for `recipe`; empty when it could not be built (`build`
// returned false), and then nothing is kept. The recipe names what `build` makes, every
// number in it included, so that a changed recipe is a new fixture. Callers
// never write into the folder.
//
// Fixtures live in $QUILLORA_TEST_FIXTURES, built under a lock there and
// renamed into place once whole, with every file readable by every user; an
// ordinary user who can neither find one there nor build it there (root's
// folder) builds its own in $QUILLORA_TEST_TMP/fixtures, where the test
// programs keep them when nothing else is said.
std::filesystem::path sharedFixture(const std::string& recipe,
                                    const std::function<bool(const std::filesystem::path& folder)>& build);

// 65,534 empty files "0" ... "65533" and the empty folder "last" in one folder:
// the most entries one archive holds. The folder around it, holding it alone,
// is one entry more.
std::filesystem::path entryLimitTree();

}  // namespace quillora::test
