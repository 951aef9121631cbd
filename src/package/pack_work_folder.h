#pragma once
// The private folder where packing builds the package's root: made fresh beside
// the package (so that it lies on the package's disk and never in the project),
// held locked while in use and removed with everything in it afterwards. One
// that a killed run left is removed by the next packing beside that package.
#include "project/file_descriptor.h"
#include "project/paths.h"

namespace quillora {

class PackWorkFolder {
 public:
  explicit PackWorkFolder(const FsPath& packagePath);
  ~PackWorkFolder();
  PackWorkFolder(const PackWorkFolder&) = delete;
  PackWorkFolder& operator=(const PackWorkFolder&) = delete;

  bool made() const { return held_.valid(); }
  int error() const { return error_; }  // errno of the failure when not made
  const FsPath& path() const { return path_; }
  const FsPath& parent() const { return parent_; }  // the package's folder

 private:
  FsPath parent_;
  FsPath path_;
  UniqueFd held_;
  int error_ = 0;
};

}  // namespace quillora
