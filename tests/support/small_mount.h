#pragma once
// A tiny tmpfs mounted over a scratch folder, for saves that run out of room
// or folders that cannot be written. Mounting needs root; tests skip otherwise.
#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace quillora::test {

class SmallMount {
 public:
  SmallMount(const std::filesystem::path& at, const char* size = "size=256k") : at_(at) {
    std::filesystem::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, size) == 0;
  }
  ~SmallMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallMount(const SmallMount&) = delete;
  SmallMount& operator=(const SmallMount&) = delete;

  bool mounted() const { return mounted_; }
  // Takes up every byte that is left.
  void fill() const {
    FILE* filler = std::fopen((at_ / ".filler").c_str(), "wb");
    static const char block[4096] = {};
    while (filler && std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
    }
    if (filler) std::fclose(filler);
  }
  bool makeReadOnly() const {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace quillora::test
