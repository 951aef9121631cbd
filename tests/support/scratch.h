#pragma once
// A fresh folder per test, removed afterwards. Tests write their fixtures here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quillora::test {

// A test that acts as another user asks for a folder that user can reach: the
// build's scratch folder may lie where only its owner can (a checkout in /root).
struct ReachableByAnyUser {};

class ScratchFolder {
 public:
  ScratchFolder() : ScratchFolder(defaultRoot()) {}
  explicit ScratchFolder(ReachableByAnyUser)
      : ScratchFolder(std::filesystem::temp_directory_path() / ("quillora-tests-" + std::to_string(::getuid()))) {}
  explicit ScratchFolder(const std::filesystem::path& root) {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = root / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as a text, which is its UTF-8 path for ASCII names.
  std::string text() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  static std::filesystem::path defaultRoot() {
    const char* base = std::getenv("QUILLORA_TEST_TMP");
    return base && *base ? base : std::filesystem::temp_directory_path() / "quillora-tests";
  }

  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace quillora::test
