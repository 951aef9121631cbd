/*
 * Unpacks a ZIP archive into a target folder, one entry at a time in central-directory order. The
 * end record supplies the byte range and the entry count; each central header is then matched with
 * its local header to make an Entry, which becomes either a folder or a file whose size and CRC
 * are compared with the headers. Archive reads carry their own position, so header and data reads
 * share one descriptor without a common file offset. A file entry does not create its parent
 * folder, so that folder must already exist or have come as an earlier folder entry.
 */
#include "package/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "package/zip_format.h"
#include "package/zip_names.h"
#include "package/zip_times.h"
#include "package/zip_writer.h"
#include "project/file_system.h"
#include "project/paths.h"

namespace quillora {

namespace {

using namespace zip;

// The CRC and both sizes are the central header's, because a local header may leave them out when
// a data descriptor follows the data. Sizes and offsets are 64 bits wide although the headers hold
// 32, so sums of them cannot wrap.
struct Entry {
  Text name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t dos = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint32_t attributes = 0;
  std::uint64_t dataStart = 0;
  // Times from the local "UT" field, where its flags announce them.
  std::optional<std::int64_t> modified, accessed;
};

// Sole owner of a file descriptor, with -1 for "none". Code that takes get() only borrows the
// number and must not close it or outlive the owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  // The old descriptor moves into the source and is closed when that is destroyed. In `current =
  // Descriptor(::openat(current.get(), ...))` the parent folder therefore stays open until its
  // child has been opened.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Ownership is given up before closing, so the destructor cannot close the same number twice.
  // The result matters because some file systems report a failed write only at close.
  bool closeChecked() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Succeeds only when all n bytes were read: short reads continue where they stopped, interrupted
// ones are repeated, and end of file counts as failure.
bool readAt(int fd, std::uint64_t position, void* data, std::size_t n) {
  auto* p = static_cast<std::uint8_t*>(data);
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    position += static_cast<std::uint64_t>(got);
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

// Partial writes continue with what is left. A result of zero counts as failure, so the loop
// cannot spin without progress.
bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
  while (n > 0) {
    ssize_t written = ::write(fd, p, n);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

// Walks the extra field's blocks, each a 2-byte id, a 2-byte size and then the data, and takes
// times from the first timestamp block only. A block that claims more bytes than remain ends the
// walk and leaves the times unset.
void readTimestampField(const std::uint8_t* extra, std::size_t length, Entry& entry) {
  std::size_t at = 0;
  while (at + 4 <= length) {
    std::uint16_t id = get16(extra + at);
    std::size_t size = get16(extra + at + 2);
    if (at + 4 + size > length) return;
    if (id == timestampId && size >= 1) {
      const std::uint8_t* data = extra + at + 4;
      std::uint8_t flags = data[0];
      // The times are packed without gaps after the flags byte. With flags 3 and size 9, modified
      // is at 1 and accessed at 5; with flags 2, accessed is at 1.
      std::size_t next = 1;
      std::optional<std::int64_t>* slots[2] = {&entry.modified, &entry.accessed};
      for (int bit = 0; bit < 2; ++bit) {
        if (!(flags & (1 << bit))) continue;
        // A block may announce more times than it holds: flags 3 with size 5 sets modified and
        // leaves accessed empty. The value is read as signed, so times before 1970 come out
        // negative.
        if (next + 4 > size) return;
        *slots[bit] = static_cast<std::int32_t>(get32(data + next));
        next += 4;
      }
      return;
    }
    at += 4 + size;
  }
}

// The central directory as the half-open byte range [start, end), with the number of headers the
// end record announces.
struct Directory {
  std::uint64_t start = 0, end = 0;
  std::uint32_t entries = 0;
};

// The end record is looked for backwards from the end, past any comment.
std::optional<Directory> findDirectory(int fd, std::uint64_t fileSize) {
  // The comment after the end record has a 16-bit length, so the record cannot begin further back
  // than 0xFFFF bytes plus its own size.
  std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 0xFFFF + endRecordSize));
  if (window < endRecordSize) return std::nullopt;
  std::vector<std::uint8_t> tail(window);
  std::uint64_t tailStart = fileSize - window;
  if (!readAt(fd, tailStart, tail.data(), window)) return std::nullopt;
  // The decrement happens in the condition, so the first position tried is the last one where a
  // whole record fits: for a 100-byte file and a 22-byte record, 78. Position 0 is tried too.
  for (std::size_t i = window - endRecordSize + 1; i-- > 0;) {
    const std::uint8_t* e = tail.data() + i;
    if (get32(e) != endSignature) continue;
    // The two disk numbers must be zero and both entry counts equal, which rules out archives
    // split over several volumes. A matching signature that fails these checks ends the search;
    // earlier positions are not tried.
    if (get16(e + 4) != 0 || get16(e + 6) != 0) return std::nullopt;
    if (get16(e + 8) != get16(e + 10)) return std::nullopt;
    Directory directory;
    directory.entries = get16(e + 10);
    directory.start = get32(e + 16);
    directory.end = directory.start + get32(e + 12);
    // The directory has to end at or before the end record that describes it, which also keeps its
    // range inside the file.
    if (directory.end > tailStart + i) return std::nullopt;
    return directory;
  }
  return std::nullopt;
}

// Reads the entries in central-directory order: each central header through a
// 16 KiB window over the directory, then its local header in one read.
class EntryReader {
 public:
  EntryReader(int fd, std::uint64_t fileSize, const Directory& directory)
      : fd_(fd), fileSize_(fileSize), end_(directory.end), position_(directory.start) {
    window_.reserve(bufferSize);
  }

  // The next entry; nothing when its headers cannot be read or disagree.
  std::optional<Entry> next() {
    const std::uint8_t* c = view(position_, centralHeaderSize);
    if (!c || get32(c) != centralSignature) return std::nullopt;
    std::size_t nameLength = get16(c + 28);
    // The next header's position, past this one's name, extra field and comment. It is stored in
    // position_ only once the whole entry has been accepted.
    std::uint64_t following = position_ + centralHeaderSize + nameLength + get16(c + 30) + get16(c + 32);
    if (following > end_) return std::nullopt;
    Entry entry;
    entry.flags = get16(c + 8);
    entry.method = get16(c + 10);
    entry.dos = get32(c + 12);
    entry.crc = get32(c + 16);
    entry.compressedSize = get32(c + 20);
    entry.size = get32(c + 24);
    entry.attributes = get32(c + 38);
    std::uint64_t local = get32(c + 42);
    // This call may refill the window and leave c dangling, so the values needed from the header
    // are copied out before it.
    const std::uint8_t* name = view(position_ + centralHeaderSize, nameLength);
    if (!name) return std::nullopt;
    entry.name.assign(reinterpret_cast<const char*>(name), nameLength);

    // The header, the name and, as a rule, the extra field in one read.
    if (local + localHeaderSize + nameLength > fileSize_) return std::nullopt;
    // The 64 spare bytes usually cover the extra field, and the cap keeps the read inside the
    // file. The check above guarantees that at least the header and the name fit.
    std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(localHeaderSize + nameLength + 64, fileSize_ - local));
    local_.resize(wanted);
    if (!readAt(fd_, local, local_.data(), wanted)) return std::nullopt;
    const std::uint8_t* l = local_.data();
    if (get32(l) != localSignature || get16(l + 8) != entry.method || get16(l + 26) != nameLength)
      return std::nullopt;
    // When either header sets the flag, the local CRC and sizes may be placeholders and are not
    // compared. Without it they must agree with the central header.
    bool descriptor = ((get16(l + 6) | entry.flags) & flagDataDescriptor) != 0;
    if (!descriptor && (get32(l + 14) != entry.crc || get32(l + 18) != entry.compressedSize ||
                        get32(l + 22) != entry.size))
      return std::nullopt;
    if (entry.method != methodStored && entry.method != methodDeflated) return std::nullopt;
    std::size_t extraLength = get16(l + 28);
    std::uint64_t extraStart = local + localHeaderSize + nameLength;
    if (extraStart + extraLength > fileSize_) return std::nullopt;
    // Extra-field bytes already in local_, at most 64. For an extra field of 100 bytes with 64
    // present, the remaining 36 are read and appended behind them.
    std::size_t have = wanted - localHeaderSize - nameLength;
    if (extraLength > have) {
      local_.resize(localHeaderSize + nameLength + extraLength);
      if (!readAt(fd_, extraStart + have, local_.data() + wanted, extraLength - have)) return std::nullopt;
    }
    readTimestampField(local_.data() + localHeaderSize + nameLength, extraLength, entry);
    // Data begins after the local extra field, whose length may differ from the central one, so
    // this position cannot be worked out from the central header alone.
    entry.dataStart = extraStart + extraLength;
    position_ = following;
    return entry;
  }

 private:
  // The directory bytes [at, at + n), read anew when they are not in the window.
  const std::uint8_t* view(std::uint64_t at, std::size_t n) {
    if (at + n > end_) return nullptr;
    // The pointer returned stays valid only until the next call, which may refill or reallocate
    // the window.
    if (at >= windowStart_ && at + n <= windowStart_ + window_.size()) return window_.data() + (at - windowStart_);
    // At least bufferSize bytes are fetched so that following headers need no read of their own; a
    // longer request enlarges the window, and the directory's end limits it.
    std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, bufferSize), end_ - at));
    window_.resize(size);
    if (!readAt(fd_, at, window_.data(), size)) {
      // The buffer no longer matches windowStart_ after a failed read, so it is emptied to keep
      // later calls from finding stale bytes in it.
      window_.clear();
      return nullptr;
    }
    windowStart_ = at;
    return window_.data();
  }

  int fd_;
  std::uint64_t fileSize_, end_, position_;
  std::vector<std::uint8_t> window_, local_;
  std::uint64_t windowStart_ = 0;
};

// Keeps what is worth reusing between entries: the last opened folder, the inflate state and the
// two buffers. It borrows the archive's descriptor, which must stay open as long as this object is
// used.
class Extraction {
 public:
  Extraction(int archive, const struct stat& archiveInfo)
      : archive_(archive),
        archiveSize_(static_cast<std::uint64_t>(archiveInfo.st_size)),
        archiveDevice_(archiveInfo.st_dev),
        archiveInode_(archiveInfo.st_ino) {
    // The umask can only be read by setting it, so it is put back at once. A umask of 022 gives an
    // ordinary mode of 0644.
    ordinaryMode_ = ::umask(0);
    ::umask(ordinaryMode_);
    ordinaryMode_ = 0666 & ~ordinaryMode_;
  }
  ~Extraction() {
    if (inflating_) inflateEnd(&stream_);
  }

  // Opens the folder that the first `count` components name, creating what is
  // missing when asked. Each component is opened without following links, so
  // nothing outside the target is reached through a link placed inside it. The
  // folder stays open for the next entry, which is usually in the same folder.
  int openFolder(int root, const std::vector<FsPath>& components, std::size_t count, bool create) {
    if (count == 0) return root;
    std::size_t start = 0;
    int base = root;
    // The kept folder serves as a starting point when its path is a prefix of the wanted one: from
    // "a/b", "a/b/c" needs one more step, while "a/d" starts again at the root.
    if (folder_.valid() && folderPath_.size() <= count &&
        std::equal(folderPath_.begin(), folderPath_.end(), components.begin())) {
      start = folderPath_.size();
      base = folder_.get();
      if (start == count) return base;
    }
    // Duplicated because current closes what it holds at each step, while base belongs to the
    // caller or to folder_. The descriptor returned at the end is still owned by folder_ and lasts
    // until another folder replaces it.
    Descriptor current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = start; i < count && current.valid(); ++i) {
      const char* name = components[i].c_str();
      // A name that already exists is no error here; the openat below fails if it is not a folder.
      if (create && ::mkdirat(current.get(), name, 0777) != 0 && errno != EEXIST) return -1;
      current = Descriptor(::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!current.valid()) return -1;
    folder_ = std::move(current);
    folderPath_.assign(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(count));
    return folder_.get();
  }

  bool writeFile(int root, const std::vector<FsPath>& components, const Entry& entry) {
    if (components.empty() || (entry.flags & flagEncrypted)) return false;
    if (entry.dataStart + entry.compressedSize > archiveSize_) return false;
    // Stored data is a plain copy, so its two sizes have to be the same.
    if (entry.method == methodStored && entry.compressedSize != entry.size) return false;
    int parent = openFolder(root, components, components.size() - 1, false);
    if (parent < 0) return false;
    const char* name = components.back().c_str();
    // O_EXCL tells a new file from an existing one, which decides below whether the mode must be
    // set explicitly.
    Descriptor out(::openat(parent, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    bool replaced = !out.valid() && errno == EEXIST;
    if (replaced) {
      // What is there is replaced: a link by a file, a read-only file made writable first.
      struct stat existing {};
      if (::fstatat(parent, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // The archive being read is never the file replaced.
        if (existing.st_dev == archiveDevice_ && existing.st_ino == archiveInode_) return false;
        if (S_ISLNK(existing.st_mode)) ::unlinkat(parent, name, 0);
        else if (S_ISREG(existing.st_mode) && !(existing.st_mode & S_IWUSR)) ::fchmodat(parent, name, writableMode(), 0);
      }
      out = Descriptor(::openat(parent, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    }
    if (!out.valid()) return false;
    bool ok = entry.method == methodStored ? copyStored(out.get(), entry) : inflateData(out.get(), entry);
    // Times are set after the data, since writing would move the modification time again. The DOS
    // time stands in for whichever of the two the timestamp field did not give.
    struct timespec times[2] = {};
    if (!entry.accessed || !entry.modified) {
      std::int64_t dosTime = unixFromDos(entry.dos);  // consults the time zone: only when needed
      times[0].tv_sec = static_cast<time_t>(entry.accessed.value_or(dosTime));
      times[1].tv_sec = static_cast<time_t>(entry.modified.value_or(dosTime));
    } else {
      times[0].tv_sec = static_cast<time_t>(*entry.accessed);
      times[1].tv_sec = static_cast<time_t>(*entry.modified);
    }
    ::futimens(out.get(), times);
    // A file created here already has the ordinary mode; a replaced one keeps its own.
    if (replaced || writableMode() != ordinaryMode_) ::fchmod(out.get(), writableMode());
    return out.closeChecked() && ok;
  }

 private:
  // The CRC is computed over the bytes as they are copied and compared at the end. An entry of
  // zero bytes skips the loop and must have the CRC's starting value.
  bool copyStored(int out, const Entry& entry) {
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
    std::uint64_t position = entry.dataStart, left = entry.compressedSize;
    while (left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, bufferSize));
      if (!readAt(archive_, position, input_, n)) return false;
      crc = static_cast<std::uint32_t>(crc32(crc, input_, static_cast<uInt>(n)));
      if (!writeAll(out, input_, n)) return false;
      position += n;
      left -= n;
    }
    return crc == entry.crc;
  }

  // One zlib stream serves all deflated entries: it is allocated for the first and reset for later
  // ones, which saves the allocation each time.
  bool inflateData(int out, const Entry& entry) {
    if (!inflating_) {
      // Negative window bits select raw deflate data, the form ZIP uses, without zlib's own header
      // and checksum; 15 allows the largest window.
      if (inflateInit2(&stream_, -15) != Z_OK) return false;
      inflating_ = true;
    } else if (inflateReset(&stream_) != Z_OK) {
      return false;
    }
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
    std::uint64_t position = entry.dataStart, left = entry.compressedSize, written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (stream_.avail_in == 0) {
        if (left == 0) return false;  // the stream needs more than the entry holds
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, bufferSize));
        if (!readAt(archive_, position, input_, n)) return false;
        position += n;
        left -= n;
        stream_.next_in = input_;
        stream_.avail_in = static_cast<uInt>(n);
      }
      stream_.next_out = output_;
      stream_.avail_out = sizeof output_;
      status = inflate(&stream_, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
      std::size_t produced = sizeof output_ - stream_.avail_out;
      written += produced;
      // Tested before the chunk is written, so data that expands beyond the announced size stops
      // here instead of filling the disk.
      if (written > entry.size) return false;
      crc = static_cast<std::uint32_t>(crc32(crc, output_, static_cast<uInt>(produced)));
      if (!writeAll(out, output_, produced)) return false;
      // Z_BUF_ERROR means that no progress was possible. With no input left the next round fetches
      // more; with input still there, the loop would repeat forever.
      if (status == Z_BUF_ERROR && stream_.avail_in != 0) return false;
    }
    // Bytes left over behind the end of this stream must not be taken as the start of the next
    // entry's data.
    stream_.avail_in = 0;
    return written == entry.size && crc == entry.crc;
  }

  // The owner's write permission is always added: a umask of 0222 gives an ordinary mode of 0444,
  // and files get 0644.
  mode_t writableMode() const { return ordinaryMode_ | S_IWUSR; }

  int archive_;
  std::uint64_t archiveSize_;
  dev_t archiveDevice_;
  ino_t archiveInode_;
  mode_t ordinaryMode_;
  Descriptor folder_;
  std::vector<FsPath> folderPath_;
  z_stream stream_{};
  bool inflating_ = false;
  std::uint8_t input_[bufferSize];
  std::uint8_t output_[bufferSize];
};

bool isFolderEntry(std::uint32_t attributes) { return (attributes & (unixFolder | attrFolder)) != 0; }

bool passesBeginningCheck(int fd) {
  std::uint8_t start[32];
  if (!readAt(fd, 0, start, sizeof start)) return false;
  return get32(start) == localSignature && static_cast<std::int32_t>(get32(start + 24)) >= 1;
}

}  // namespace

// The archive is looked up before the target is created, so a wrong archive path returns
// zipBadArgument without leaving an empty folder. Entries unpacked before a later failure stay in
// place.
int extractArchive(const Text& archive, const Text& targetFolder) {
  if (archive.empty() || targetFolder.empty()) return zipBadArgument;
  FsPath archivePath = toFsPath(archive);
  FsPath targetPath = toFsPath(targetFolder);
  struct stat info {};
  if (::stat(archivePath.c_str(), &info) != 0) return zipBadArgument;

  Descriptor root(::open(targetPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    if (!makeFolders(targetPath)) return zipFailure;
    root = Descriptor(::open(targetPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid()) return zipFailure;
  }
  Descriptor source(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
  // The information is taken again from the open descriptor, so the size and the identity used
  // later belong to the file really being read, even if the path has changed meanwhile.
  if (!source.valid() || ::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return zipFailure;
  std::uint64_t archiveSize = static_cast<std::uint64_t>(info.st_size);
  if (!passesBeginningCheck(source.get())) return zipFailure;
  std::optional<Directory> directory = findDirectory(source.get(), archiveSize);
  if (!directory) return zipFailure;

  Extraction extraction(source.get(), info);
  EntryReader reader(source.get(), archiveSize, *directory);
  for (std::uint32_t index = 0; index < directory->entries; ++index) {
    std::optional<Entry> entry = reader.next();
    if (!entry) return zipSuccess;
    if (isUnsafeEntryName(entry->name)) return zipFailure;
    std::optional<EntryPath> path = entryPath(entry->name);
    if (!path) return zipFailure;
    const std::vector<FsPath>& components = path->components;
    if (isFolderEntry(entry->attributes)) {
      if (extraction.openFolder(root.get(), components, components.size(), true) < 0) return zipFailure;
    } else if (!path->endsInName) {
      return zipFailure;  // a file entry named like a folder ("a/") cannot be created as a file
    } else if (!extraction.writeFile(root.get(), components, *entry)) {
      return zipFailure;
    }
  }
  return zipSuccess;
}

}  // namespace quillora
