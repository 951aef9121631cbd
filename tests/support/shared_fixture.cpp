/*
 * Builds a costly folder once and hands the same one to each process that asks for its recipe. A
 * caller first looks for the finished folder, then takes a file lock, looks again, builds under a
 * temporary name and renames the result into place. The finished name therefore appears only on
 * whole fixtures, which is why the first look needs no lock. When the shared root yields nothing,
 * the same steps are tried in the user's own root.
 */
#include "support/shared_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

namespace quillora::test {
namespace fs = std::filesystem;
namespace {

// A variable set to an empty text counts as unset; otherwise `below` would become a path relative
// to the working folder.
std::optional<fs::path> folderFrom(const char* variable, const char* below = nullptr) {
  const char* value = std::getenv(variable);
  if (!value || !*value) return std::nullopt;
  return below ? fs::path(value) / below : fs::path(value);
}

// Whatever the builder's umask, every user may read the fixture.
void openToEveryone(const fs::path& folder) {
  std::error_code ignored;
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ignored);
  for (fs::recursive_directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
    const bool folderEntry = it->is_directory(ignored) && !it->is_symlink(ignored);
    // Folders get 0755, as they need the execute bit to be entered, and files get 0644, which also
    // drops any execute bit the build gave them.
    fs::permissions(it->path(), folderEntry ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                  fs::perms::others_read | fs::perms::others_exec
                                            : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                                  fs::perms::others_read,
                    ignored);
  }
}

// An exclusive lock between processes, held for the object's lifetime. The kernel drops it when a
// process dies, so a killed run does not block later ones.
class FileLock {
 public:
  explicit FileLock(const fs::path& file) {
    // Close-on-exec keeps a program started by `build` from inheriting the descriptor and holding
    // the lock beyond this object.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Another user's lock can still be waited on through a read-only opening.
    if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // Waits here until the other holder is done.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      // Makes held() false and keeps the destructor from closing the number twice.
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::optional<fs::path> fixtureIn(const fs::path& root, const std::string& recipe,
                                  const std::function<bool(const fs::path&)>& build) {
  const fs::path fixture = root / recipe;
  std::error_code error;
  if (fs::is_directory(fixture, error)) return fixture;
  fs::create_directories(root, error);
  FileLock lock(root / (recipe + ".lock"));
  if (!lock.held()) return std::nullopt;
  if (fs::is_directory(fixture, error)) return fixture;  // built while this one waited
  // A building folder left by a killed run is started again.
  const fs::path building = root / (recipe + ".building");
  fs::remove_all(building, error);
  // create_directory also returns false for a folder that already exists, so leftovers that could
  // not be removed end the attempt here.
  if (!fs::create_directory(building, error)) return std::nullopt;
  const bool built = build(building);
  // Must come before the rename: from then on other users may take the fixture without waiting for
  // the lock.
  openToEveryone(building);
  if (built) fs::rename(building, fixture, error);
  if (!built || error) {
    fs::remove_all(building, error);
    return std::nullopt;
  }
  return fixture;
}

}  // namespace

fs::path sharedFixture(const std::string& recipe, const std::function<bool(const fs::path&)>& build) {
  // Where the scratch folders are made (support/scratch.h), when nothing else is said.
  const fs::path own = folderFrom("QUILLORA_TEST_TMP", "fixtures").value_or(fs::temp_directory_path() / "quillora-tests" / "fixtures");
  // The shared root comes first and is skipped when its variable is unset. A `build` that fails
  // there is called again for the user's own root.
  for (const std::optional<fs::path>& root : {folderFrom("QUILLORA_TEST_FIXTURES"), std::optional<fs::path>(own)})
    if (root)
      if (std::optional<fs::path> fixture = fixtureIn(*root, recipe, build)) return *fixture;
  return {};
}

fs::path entryLimitTree() {
  // With the folder "last" this makes 65,535 entries, the largest number a 16-bit count holds. The
  // recipe below repeats the number, so change both together.
  constexpr int kFiles = 65534;
  const fs::path shared = sharedFixture("entry-limit-65534-empty-files-and-a-folder", [](const fs::path& folder) {
    const fs::path tree = folder / "limit";
    std::error_code error;
    if (!fs::create_directories(tree / "last", error)) return false;
    for (int i = 0; i < kFiles; ++i) {
      const int fd = ::open((tree / std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      ::close(fd);
    }
    return true;
  });
  // Joining "limit" to an empty path would give a relative path that looks like a success.
  return shared.empty() ? shared : shared / "limit";
}

}  // namespace quillora::test
