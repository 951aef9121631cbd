// Archives from anyone: extraction must not crash, must write nothing outside its
// target folder and leave no link in it, and a tree it extracts must survive
// being written again and extracted once more.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

#include "zip/zip_reader.h"
#include "project/encoding.h"
#include "project/file_system.h"
#include "zip/zip_writer.h"

namespace {

std::string sandbox;

// A name on disk that is not UTF-8, or holds a "\\", does not come back unchanged
// through a text and an archive entry name, and a top-level name like "C:x" is
// refused as a drive when it is an entry name of its own (it came in as "./C:x"),
// so such trees skip the second trip.
void snapshot(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& tree,
              bool* roundTrip) {
  for (const quillora::ListedEntry& entry : quillora::listFolder(quillora::FsPath(folder))) {
    const std::string& listed = entry.name.bytes();
    std::string path = folder + "/" + listed, name = prefix + listed;
    if (!quillora::isValidUtf8(listed) || listed.find('\\') != std::string::npos ||
        (name.size() >= 2 && name[1] == ':'))
      *roundTrip = false;
    switch (entry.kind) {
      case quillora::EntryKind::Folder:
        tree[name] = "folder";
        snapshot(path, name + "/", tree, roundTrip);
        break;
      case quillora::EntryKind::File: {
        std::string bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
          char buffer[16384];
          std::size_t got;
          while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
          std::fclose(f);
        }
        tree[name] = "file:" + bytes;
        break;
      }
      default:
        std::fprintf(stderr, "unexpected entry kind at %s\n", path.c_str());
        std::abort();
    }
  }
}

void expectOnly(const std::string& folder, std::initializer_list<const char*> names) {
  for (const quillora::ListedEntry& entry : quillora::listFolder(quillora::FsPath(folder))) {
    bool allowed = false;
    for (const char* name : names) allowed = allowed || entry.name.bytes() == name;
    if (!allowed) {
      std::fprintf(stderr, "written outside the target: %s/%s\n", folder.c_str(), entry.name.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp");
  std::string pattern = std::string(base) + "/quillora-zip-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  sandbox = pattern;
  std::atexit([] { quillora::removeTree(quillora::FsPath(sandbox)); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string archive = sandbox + "/in.zip", box = sandbox + "/box", target = box + "/target";
  quillora::removeTree(quillora::FsPath(box));
  quillora::makeFolder(quillora::FsPath(box));
  if (FILE* f = std::fopen(archive.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  int result = quillora::extractArchive(archive, target);
  if (result != 0 && result != 1) std::abort();
  expectOnly(sandbox, {"in.zip", "box"});
  expectOnly(box, {"target"});

  std::map<std::string, std::string> first;
  bool roundTrip = true;
  snapshot(target, "", first, &roundTrip);  // aborts on a link or any other kind
  if (result == 1 && !first.empty() && roundTrip) {
    const std::string again = sandbox + "/again.zip", copy = box + "/copy";
    if (quillora::compressPath(target, again) != 1) std::abort();
    if (quillora::extractArchive(again, copy) != 1) std::abort();
    std::map<std::string, std::string> second;
    snapshot(copy, "", second, &roundTrip);
    if (first != second) std::abort();
    quillora::removeFile(quillora::FsPath(again));
  }
  quillora::removeTree(quillora::FsPath(box));
  return 0;
}
