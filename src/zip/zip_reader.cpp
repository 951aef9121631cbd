#include "zip/zip_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "project/encoding.h"
#include "project/file_descriptor.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "zip/zip_format.h"
#include "zip/zip_names.h"
#include "zip/zip_pool.h"
#include "zip/zip_times.h"
#include "zip/zip_write_ring.h"
#include "zip/zip_writer.h"

namespace quillora {

namespace {

using namespace zip;

struct Entry {
  Text name;  // UTF-8 where `utf8`, else code-page bytes
  bool utf8 = false;
  std::size_t headerNameLength = 0;  // the name field's own length, which the local header repeats
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t dos = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint32_t attributes = 0;
  std::uint64_t localStart = 0;
  std::uint64_t dataStart = 0;
  // Times from the local "UT" field, where its flags announce them.
  std::optional<std::int64_t> modified, accessed;
};

void readTimestampField(const std::uint8_t* extra, std::size_t length, Entry& entry) {
  std::size_t at = 0;
  while (at + 4 <= length) {
    std::uint16_t id = get16(extra + at);
    std::size_t size = get16(extra + at + 2);
    if (at + 4 + size > length) return;
    if (id == timestampId && size >= 1) {
      const std::uint8_t* data = extra + at + 4;
      std::uint8_t flags = data[0];
      std::size_t next = 1;
      std::optional<std::int64_t>* slots[2] = {&entry.modified, &entry.accessed};
      for (int bit = 0; bit < 2; ++bit) {
        if (!(flags & (1 << bit))) continue;
        if (next + 4 > size) return;
        *slots[bit] = static_cast<std::int32_t>(get32(data + next));
        next += 4;
      }
      return;
    }
    at += 4 + size;
  }
}

// Info-ZIP's Unicode Path field: the name in UTF-8, valid only while the
// CRC-32 it carries is that of the header's own name field.
constexpr std::uint16_t unicodePathId = 0x7075;

std::optional<Text> unicodePath(const std::uint8_t* extra, std::size_t length, const std::uint8_t* name,
                                std::size_t nameLength) {
  std::size_t at = 0;
  while (at + 4 <= length) {
    const std::uint16_t id = get16(extra + at);
    const std::size_t size = get16(extra + at + 2);
    if (at + 4 + size > length) return std::nullopt;
    const std::uint8_t* data = extra + at + 4;
    if (id == unicodePathId && size >= 5 && data[0] == 1) {
      const auto crc = static_cast<std::uint32_t>(crc32(0, name, static_cast<uInt>(nameLength)));
      if (get32(data + 1) != crc) return std::nullopt;
      return Text(reinterpret_cast<const char*>(data + 5), size - 5);
    }
    at += 4 + size;
  }
  return std::nullopt;
}

// The entry's name as a text, for telling the user which entry it was.
Text entryText(const Entry& entry) { return entry.utf8 ? fromFsName(FsPath(entry.name)) : entry.name; }

// The first `count` components as one path below the target folder.
FsPath joinedComponents(const std::vector<FsPath>& components, std::size_t count) {
  FsPath path;
  for (std::size_t i = 0; i < count; ++i) path = path / components[i];
  return path;
}

struct Directory {
  std::uint64_t start = 0, end = 0;
  std::uint32_t entries = 0;
};

// One entry's bytes, from its local header to the end of its data, as far as
// the central directory tells; no two may share a byte.
// Where the archive's bytes come from: an open file, or a block in memory.
struct ArchiveSource {
  int fd = -1;
  const std::uint8_t* bytes = nullptr;
  std::uint64_t size = 0;
};

bool readAt(const ArchiveSource& source, std::uint64_t position, void* data, std::size_t n) {
  if (!source.bytes) return quillora::readAt(source.fd, position, data, n);
  if (position > source.size || n > source.size - position) return false;  // an early end, as a file gives
  std::memcpy(data, source.bytes + position, n);
  return true;
}

struct Span {
  std::uint64_t start, end;
  bool operator<(const Span& other) const { return start < other.start; }
};

// The end record is looked for backwards from the end, past any comment.
std::optional<Directory> findDirectory(const ArchiveSource& fd, std::uint64_t fileSize) {
  std::size_t window = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, 0xFFFF + endRecordSize));
  if (window < endRecordSize) return std::nullopt;
  std::vector<std::uint8_t> tail(window);
  std::uint64_t tailStart = fileSize - window;
  if (!readAt(fd, tailStart, tail.data(), window)) return std::nullopt;
  for (std::size_t i = window - endRecordSize + 1; i-- > 0;) {
    const std::uint8_t* e = tail.data() + i;
    if (get32(e) != endSignature) continue;
    if (get16(e + 4) != 0 || get16(e + 6) != 0) return std::nullopt;
    if (get16(e + 8) != get16(e + 10)) return std::nullopt;
    Directory directory;
    directory.entries = get16(e + 10);
    directory.start = get32(e + 16);
    directory.end = directory.start + get32(e + 12);
    if (directory.end > tailStart + i) return std::nullopt;
    return directory;
  }
  return std::nullopt;
}

// Reads the entries in central-directory order: each central header through a
// 16 KiB window over the directory, then its local header in one read.
class EntryReader {
 public:
  EntryReader(const ArchiveSource& fd, std::uint64_t fileSize, const Directory& directory, bool readLocal = true)
      : fd_(fd), fileSize_(fileSize), end_(directory.end), position_(directory.start), readLocal_(readLocal) {
    window_.reserve(bufferSize);
  }

  // The next entry; nothing when its headers cannot be read or disagree.
  std::optional<Entry> next() {
    last_ = Entry();
    const std::uint8_t* c = view(position_, centralHeaderSize);
    if (!c || get32(c) != centralSignature) return std::nullopt;
    std::size_t nameLength = get16(c + 28);
    const std::size_t centralExtraLength = get16(c + 30);
    std::uint64_t following = position_ + centralHeaderSize + nameLength + centralExtraLength + get16(c + 32);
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
    entry.localStart = local;
    const std::uint8_t* name = view(position_ + centralHeaderSize, nameLength + centralExtraLength);
    if (!name) return std::nullopt;
    entry.name.assign(reinterpret_cast<const char*>(name), nameLength);
    entry.headerNameLength = nameLength;
    // Info-ZIP's zip on Unix stores names in the locale's encoding, today
    // UTF-8, and marks them neither way: a Unix archive's name that is valid
    // UTF-8 is taken as such, as Unix tools read it.
    const bool madeOnUnix = c[5] == hostUnix;
    entry.utf8 = (entry.flags & flagUtf8Name) != 0 ||
                 (madeOnUnix && isValidUtf8(std::string_view(reinterpret_cast<const char*>(name), nameLength)));
    if (std::optional<Text> unicode = unicodePath(name + nameLength, centralExtraLength, name, nameLength)) {
      entry.name = std::move(*unicode);
      entry.utf8 = true;
    }
    last_.name = entry.name;
    last_.utf8 = entry.utf8;
    if (!readLocal_) {
      position_ = following;
      return entry;
    }

    // The header, the name and, as a rule, the extra field in one read.
    if (local + localHeaderSize + nameLength > fileSize_) return std::nullopt;
    std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(localHeaderSize + nameLength + 64, fileSize_ - local));
    local_.resize(wanted);
    if (!readAt(fd_, local, local_.data(), wanted)) return std::nullopt;
    const std::uint8_t* l = local_.data();
    if (get32(l) != localSignature || get16(l + 8) != entry.method || get16(l + 26) != nameLength)
      return std::nullopt;
    bool descriptor = ((get16(l + 6) | entry.flags) & flagDataDescriptor) != 0;
    if (!descriptor && (get32(l + 14) != entry.crc || get32(l + 18) != entry.compressedSize ||
                        get32(l + 22) != entry.size))
      return std::nullopt;
    if (entry.method != methodStored && entry.method != methodDeflated) {
      unsupported_ = true;
      return std::nullopt;
    }
    std::size_t extraLength = get16(l + 28);
    std::uint64_t extraStart = local + localHeaderSize + nameLength;
    if (extraStart + extraLength > fileSize_) return std::nullopt;
    std::size_t have = wanted - localHeaderSize - nameLength;
    if (extraLength > have) {
      local_.resize(localHeaderSize + nameLength + extraLength);
      if (!readAt(fd_, extraStart + have, local_.data() + wanted, extraLength - have)) return std::nullopt;
    }
    readTimestampField(local_.data() + localHeaderSize + nameLength, extraLength, entry);
    entry.dataStart = extraStart + extraLength;
    position_ = following;
    return entry;
  }

  // Whether the last entry that could not be read named a method we lack.
  bool metUnsupported() const { return unsupported_; }
  // The name of the last entry whose central header could be read.
  Text lastName() const { return entryText(last_); }

 private:
  // The directory bytes [at, at + n), read anew when they are not in the window.
  const std::uint8_t* view(std::uint64_t at, std::size_t n) {
    if (at + n > end_) return nullptr;
    if (at >= windowStart_ && at + n <= windowStart_ + window_.size()) return window_.data() + (at - windowStart_);
    std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(n, bufferSize), end_ - at));
    window_.resize(size);
    if (!readAt(fd_, at, window_.data(), size)) {
      window_.clear();
      return nullptr;
    }
    windowStart_ = at;
    return window_.data();
  }

  const ArchiveSource& fd_;
  std::uint64_t fileSize_, end_, position_;
  bool readLocal_;
  bool unsupported_ = false;
  Entry last_;  // just its name, converted only when a failure names it
  std::vector<std::uint8_t> window_, local_;
  std::uint64_t windowStart_ = 0;
};

// One extraction's handing over: the caller's options, the root names that
// more than one entry uses, and what is left of the budget.
struct Handover {
  explicit Handover(const RootArchiveHandover& given) : options(given), free(given.budget) {}
  const RootArchiveHandover& options;
  std::unordered_set<FsPath> shared;
  std::mutex mutex;
  std::uint64_t free;
};

// The pool the extraction's other threads come from: the caller's, or one of
// its own, made only once it is needed: from the caller's thread first.
class Helpers {
 public:
  Helpers(WorkPool* given, unsigned threads) : given_(given), threads_(threads) {}
  WorkPool& pool() {
    if (given_) return *given_;
    if (!own_) own_.emplace(threads_ > 1 ? threads_ - 1 : 1);  // the caller is the other one
    return *own_;
  }

 private:
  WorkPool* given_;
  unsigned threads_;
  std::optional<WorkPool> own_;
};

// Where an entry's bytes go on the entry's own thread: each piece is read or
// inflated into `buffer`, counted into the CRC-32 and passed to `put`.
template <class Put>
class DirectSink {
 public:
  DirectSink(std::uint8_t* buffer, std::size_t size, Put& put) : buffer_(buffer), size_(size), put_(put) {}
  std::uint8_t* space() { return buffer_; }
  std::size_t room() const { return size_; }
  std::uint8_t* input(std::uint8_t* own) { return own; }
  std::size_t inputSize() const { return bufferSize; }
  bool put(const std::uint8_t* data, std::size_t n) {
    crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(n)));
    return put_(data, n);
  }
  bool finish() { return true; }
  std::uint32_t crc() const { return crc_; }

 private:
  std::uint8_t* buffer_;
  std::size_t size_;
  Put& put_;
  std::uint32_t crc_ = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
};

// Writes entries below the target, each through descriptors opened without
// following links.
class EntryWriter {
 public:
  EntryWriter(const ArchiveSource& archive, const struct stat& archiveInfo, std::int64_t localOffset)
      : archive_(archive),
        localOffset_(localOffset),
        archiveSize_(static_cast<std::uint64_t>(archiveInfo.st_size)),
        archiveDevice_(archiveInfo.st_dev),
        archiveInode_(archiveInfo.st_ino) {
    ordinaryMode_ = 0666 & ~currentUmask();
  }
  ~EntryWriter() {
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
    if (folder_.valid() && folderPath_.size() <= count &&
        std::equal(folderPath_.begin(), folderPath_.end(), components.begin())) {
      start = folderPath_.size();
      base = folder_.get();
      if (start == count) return base;
    }
    UniqueFd current(::fcntl(base, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = start; i < count && current.valid(); ++i) {
      const char* name = components[i].c_str();
      if (create && ::mkdirat(current.get(), name, 0777) != 0) {
        if (errno != EEXIST) return -1;
      } else if (create && made_) {
        made_->push_back({madeFor_, joinedComponents(components, i + 1)});
      }
      current = UniqueFd(::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!current.valid()) return -1;
    folder_ = std::move(current);
    folderPath_.assign(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(count));
    return folder_.get();
  }

  // Large entries get a second thread of the pool for their CRC-32 and writes.
  void writeLargeEntriesWith(Helpers& helpers) { ringHelpers_ = &helpers; }

  // Folders made from now on are noted with the entry they were made for.
  void noteMadeFolders(std::vector<std::pair<std::size_t, FsPath>>* made) { made_ = made; }
  void makingFor(std::size_t index) { madeFor_ = index; }

  ExtractEnd writeFile(int root, const std::vector<FsPath>& components, const Entry& entry, bool* created = nullptr) {
    if (components.empty()) return ExtractEnd::CannotWrite;
    if (entry.flags & flagEncrypted) return ExtractEnd::Unsupported;
    if (entry.dataStart + entry.compressedSize > archiveSize_) return ExtractEnd::SizeLies;
    if (entry.method == methodStored && entry.compressedSize != entry.size) return ExtractEnd::SizeLies;
    // Archives from other tools often leave out folder entries: the parents are
    // made here, one level at a time and never through a link.
    int parent = openFolder(root, components, components.size() - 1, true);
    if (parent < 0) return ExtractEnd::CannotWrite;
    const char* name = components.back().c_str();
    UniqueFd out(::openat(parent, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    bool replaced = !out.valid() && errno == EEXIST;
    if (created) *created = out.valid();
    if (replaced) {
      // What is there is replaced: a link by a file, a read-only file made writable first.
      struct stat existing {};
      if (::fstatat(parent, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        // The archive being read is never the file replaced.
        if (existing.st_dev == archiveDevice_ && existing.st_ino == archiveInode_) return ExtractEnd::CannotWrite;
        if (S_ISLNK(existing.st_mode)) ::unlinkat(parent, name, 0);
        else if (S_ISREG(existing.st_mode) && !(existing.st_mode & S_IWUSR)) ::fchmodat(parent, name, writableMode(), 0);
      }
      out = UniqueFd(::openat(parent, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    }
    if (!out.valid()) return ExtractEnd::CannotWrite;
    const ExtractEnd written = writeData(out.get(), entry);
    struct timespec times[2] = {};
    if (!entry.accessed || !entry.modified) {
      const std::int64_t dosTime = unixFromDos(entry.dos, localOffset_);
      times[0].tv_sec = static_cast<time_t>(entry.accessed.value_or(dosTime));
      times[1].tv_sec = static_cast<time_t>(entry.modified.value_or(dosTime));
    } else {
      times[0].tv_sec = static_cast<time_t>(*entry.accessed);
      times[1].tv_sec = static_cast<time_t>(*entry.modified);
    }
    ::futimens(out.get(), times);
    // A file created here already has the ordinary mode; a replaced one keeps its own.
    if (replaced || writableMode() != ordinaryMode_) ::fchmod(out.get(), writableMode());
    if (!out.closeChecked() && written == ExtractEnd::Done) return ExtractEnd::CannotWrite;
    return written;
  }

  // Hands a root file entry that is an archive over in memory instead of
  // writing it. False leaves the entry to writeFile, which then meets whatever
  // kept it from being handed over.
  bool handOver(int root, const std::vector<FsPath>& components, const Entry& entry, Handover& handover) {
    if (components.size() != 1 || entry.size < 4 || entry.size > handover.options.largest) return false;
    if ((entry.flags & flagEncrypted) || entry.dataStart + entry.compressedSize > archiveSize_) return false;
    if (entry.method == methodStored && entry.compressedSize != entry.size) return false;
    const FsPath& name = components.front();
    if (handover.shared.count(name) || (handover.options.mayTake && !handover.options.mayTake(name))) return false;
    if (!dataStartsWithLocalHeader(entry)) return false;
    {
      std::lock_guard lock(handover.mutex);
      if (entry.size > handover.free) return false;
      handover.free -= entry.size;
    }
    bool taken = false;
    {
      std::vector<std::uint8_t> bytes;
      bytes.reserve(static_cast<std::size_t>(entry.size));
      auto keep = [&bytes](const std::uint8_t* data, std::size_t n) {
        bytes.insert(bytes.end(), data, data + n);
        return true;
      };
      const ExtractEnd read = entryData(entry, DirectSink(output_, sizeof output_, keep));
      if (read == ExtractEnd::Done && ::mkdirat(root, name.c_str(), 0777) == 0) {
        taken = handover.options.take(name, bytes);
        if (!taken) ::unlinkat(root, name.c_str(), AT_REMOVEDIR);
      }
    }
    std::lock_guard lock(handover.mutex);
    handover.free += entry.size;
    return taken;
  }

 private:
  // Both pass the entry's bytes to the sink as they come, after every check of
  // the entry's data, so that a file and a block in memory get the same ones.
  // A failed write ends the entry as soon as it is known; a sink whose writes
  // lag behind reports it at its finish.
  template <class Sink>
  ExtractEnd copyStored(const Entry& entry, Sink& sink) {
    std::uint64_t position = entry.dataStart, left = entry.compressedSize;
    while (left > 0) {
      std::uint8_t* at = sink.space();
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sink.room()));
      if (!readAt(archive_, position, at, n)) return ExtractEnd::SizeLies;
      if (!sink.put(at, n)) return ExtractEnd::CannotWrite;
      position += n;
      left -= n;
    }
    if (!sink.finish()) return ExtractEnd::CannotWrite;
    return sink.crc() == entry.crc ? ExtractEnd::Done : ExtractEnd::DataError;
  }

  bool startInflating() {
    stream_.avail_in = 0;  // nothing left over from an entry that ended early
    if (!inflating_) {
      if (inflateInit2(&stream_, -15) != Z_OK) return false;
      inflating_ = true;
      return true;
    }
    return inflateReset(&stream_) == Z_OK;
  }

  template <class Sink>
  ExtractEnd inflateData(const Entry& entry, Sink& sink) {
    if (!startInflating()) return ExtractEnd::DataError;
    std::uint64_t position = entry.dataStart, left = entry.compressedSize, written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      if (stream_.avail_in == 0) {
        if (left == 0) return ExtractEnd::SizeLies;  // the stream needs more than the entry holds
        std::uint8_t* in = sink.input(input_);
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, sink.inputSize()));
        if (!readAt(archive_, position, in, n)) return ExtractEnd::SizeLies;
        position += n;
        left -= n;
        stream_.next_in = in;
        stream_.avail_in = static_cast<uInt>(n);
      }
      std::uint8_t* out = sink.space();
      const std::size_t room = sink.room();
      stream_.next_out = out;
      stream_.avail_out = static_cast<uInt>(room);
      status = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = room - stream_.avail_out;
      // What was inflated before a fault, up to the declared size, is kept: so
      // the bytes a failed entry leaves do not depend on the size of the pieces.
      const std::size_t fits = static_cast<std::size_t>(std::min<std::uint64_t>(produced, entry.size - written));
      written += produced;
      if (!sink.put(out, fits)) return ExtractEnd::CannotWrite;
      if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return ExtractEnd::DataError;
      if (written > entry.size) return ExtractEnd::SizeLies;  // a bomb stops at its declared size
      if (status == Z_BUF_ERROR && stream_.avail_in != 0) return ExtractEnd::DataError;
    }
    stream_.avail_in = 0;
    if (!sink.finish()) return ExtractEnd::CannotWrite;
    if (written != entry.size) return ExtractEnd::SizeLies;
    return sink.crc() == entry.crc ? ExtractEnd::Done : ExtractEnd::DataError;
  }

  template <class Sink>
  ExtractEnd entryData(const Entry& entry, Sink&& sink) {
    return entry.method == methodStored ? copyStored(entry, sink) : inflateData(entry, sink);
  }

  // The entry's data into the open file. A large one is written by a second
  // thread while this one inflates; a write that failed before the entry
  // ended otherwise ends it as it would have on one thread, where that write
  // came first.
  ExtractEnd writeData(int fd, const Entry& entry) {
    if (ringHelpers_ && entry.size >= WriteRing::entriesFrom) {
      WriteRing ring(fd, ringHelpers_->pool());
      if (ring.start()) {
        const ExtractEnd end = entryData(entry, ring);
        return ring.finish() ? end : ExtractEnd::CannotWrite;
      }
    }
    auto write = [fd](const std::uint8_t* data, std::size_t n) { return writeAll(fd, data, n); };
    return entryData(entry, DirectSink(output_, sizeof output_, write));
  }

  // Whether the entry's data begins with a local header; only as much is
  // inflated as the first four bytes take.
  bool dataStartsWithLocalHeader(const Entry& entry) {
    std::uint8_t start[4];
    if (entry.method == methodStored) {
      return entry.compressedSize >= 4 && readAt(archive_, entry.dataStart, start, 4) && get32(start) == localSignature;
    }
    if (!startInflating()) return false;
    std::uint64_t position = entry.dataStart, left = entry.compressedSize;
    stream_.next_out = start;
    stream_.avail_out = sizeof start;
    while (stream_.avail_out > 0 && left > 0) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, 512));
      if (!readAt(archive_, position, input_, n)) break;
      position += n;
      left -= n;
      stream_.next_in = input_;
      stream_.avail_in = static_cast<uInt>(n);
      const int status = inflate(&stream_, Z_NO_FLUSH);
      if (status != Z_OK) break;
    }
    const bool found = stream_.avail_out == 0 && get32(start) == localSignature;
    stream_.avail_in = 0;
    return found;
  }

  mode_t writableMode() const { return ordinaryMode_ | S_IWUSR; }

  const ArchiveSource& archive_;
  std::int64_t localOffset_;
  std::uint64_t archiveSize_;
  dev_t archiveDevice_;
  ino_t archiveInode_;
  mode_t ordinaryMode_;
  UniqueFd folder_;
  std::vector<FsPath> folderPath_;
  std::vector<std::pair<std::size_t, FsPath>>* made_ = nullptr;
  std::size_t madeFor_ = 0;
  z_stream stream_{};
  bool inflating_ = false;
  Helpers* ringHelpers_ = nullptr;
  std::uint8_t input_[bufferSize];
  std::uint8_t output_[bufferSize];
};

bool isFolderEntry(std::uint32_t attributes) { return (attributes & (unixFolder | attrFolder)) != 0; }

// Only the first entry's name length matters here: the signed 32-bit value at
// offset 24 spans the upper half of its size and its name length, so any first
// entry with a name passes, and an archive with no entries does not.
bool passesBeginningCheck(const ArchiveSource& fd) {
  std::uint8_t start[32];
  if (!readAt(fd, 0, start, sizeof start)) return false;
  return get32(start) == localSignature && static_cast<std::int32_t>(get32(start + 24)) >= 1;
}

struct Survey {
  ArchivePlan plan;
  std::vector<Span> spans;  // sorted by start
  bool overlapping = false;
};

// The central directory alone: what it declares, and whether its entries'
// bytes overlap one another or the directory (many entries sharing one local
// header would write its data again and again).
Survey surveyDirectory(const ArchiveSource& fd, std::uint64_t fileSize, const Directory& directory) {
  Survey survey;
  EntryReader reader(fd, fileSize, directory, false);
  survey.spans.reserve(directory.entries);
  for (std::uint32_t index = 0; index < directory.entries; ++index) {
    std::optional<Entry> entry = reader.next();
    if (!entry) break;
    survey.plan.entries += 1;
    survey.plan.totalSize += entry->size;
    survey.plan.largestSize = std::max(survey.plan.largestSize, entry->size);
    // Every separator may start a folder: deep paths cost inodes of their own.
    survey.plan.folders += static_cast<std::uint64_t>(std::count_if(
        entry->name.begin(), entry->name.end(), [](char c) { return c == '/' || c == '\\'; }));
    // The local name may differ in length (the local header is checked later): only the fixed header counts here.
    survey.spans.push_back({entry->localStart, entry->localStart + localHeaderSize + entry->compressedSize});
  }
  std::sort(survey.spans.begin(), survey.spans.end());
  for (std::size_t i = 0; i < survey.spans.size(); ++i) {
    std::uint64_t limit = i + 1 < survey.spans.size() ? survey.spans[i + 1].start : directory.start;
    if (survey.spans[i].end > limit) survey.overlapping = true;
  }
  return survey;
}

// The end of the room an entry's data may take: the next entry's header, or the directory.
std::uint64_t roomEnd(const Survey& survey, std::uint64_t localStart, std::uint64_t directoryStart) {
  auto next = std::upper_bound(survey.spans.begin(), survey.spans.end(), Span{localStart, 0});
  return next == survey.spans.end() ? directoryStart : next->start;
}

std::uint64_t blockOverhead(std::uint64_t entries) { return entries * 4096; }

// How many bytes and entries may be written between two looks at the free room.
constexpr std::uint64_t kRoomCheckBytes = 16u << 20;
constexpr std::uint64_t kRoomCheckEntries = 1024;

}  // namespace

bool leavesRoomAt(int folder, std::uint64_t bytes, std::uint64_t entries) {
  struct statvfs info {};
  if (::fstatvfs(folder, &info) != 0) return true;  // nothing known: nothing to hold against the archive
  const std::uint64_t block = info.f_frsize ? info.f_frsize : info.f_bsize;
  const std::uint64_t total = static_cast<std::uint64_t>(info.f_blocks) * block;
  const std::uint64_t free = static_cast<std::uint64_t>(info.f_bavail) * block;
  const std::uint64_t margin = std::min<std::uint64_t>(total / 20, 64u << 20);
  if (free < margin || bytes > free - margin) return false;
  if (info.f_files > 0) {  // some file systems have no fixed number of inodes
    const std::uint64_t inodeMargin = std::min<std::uint64_t>(info.f_files / 20, 64u << 10);
    const std::uint64_t freeInodes = info.f_favail;
    if (freeInodes < inodeMargin || entries > freeInodes - inodeMargin) return false;
  }
  return true;
}

bool leavesRoom(const FsPath& folder, std::uint64_t bytes, std::uint64_t entries) {
  // A folder not made yet lands on the file system of its nearest existing parent.
  FsPath path = folder;
  for (;;) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) return leavesRoomAt(fd.get(), bytes, entries);
    if (path.parent().empty() || path.bytes().size() <= 1) return true;
    path = path.parent();
  }
}

int extractResultCode(ExtractEnd end) {
  switch (end) {
    case ExtractEnd::Done:
    case ExtractEnd::StoppedEarly:
    case ExtractEnd::StoppedAtMethod: return zipSuccess;
    case ExtractEnd::BadArgument: return zipBadArgument;
    default: return zipFailure;
  }
}

Text extractEndReason(ExtractEnd end) {
  switch (end) {
    case ExtractEnd::Done: return Text();
    case ExtractEnd::StoppedEarly: return "条目头部损坏"_text;
    case ExtractEnd::StoppedAtMethod: return "不支持的压缩方式"_text;
    case ExtractEnd::BadArgument: return "找不到文件"_text;
    case ExtractEnd::NoTarget: return "无法创建目录"_text;
    case ExtractEnd::NotArchive: return "不是可读的ZIP文件"_text;
    case ExtractEnd::Unsupported: return "不支持的条目"_text;
    case ExtractEnd::UnsafeName: return "不安全的文件名"_text;
    case ExtractEnd::NameTooLong: return "文件名过长"_text;
    case ExtractEnd::Overlap: return "条目数据相互重叠"_text;
    case ExtractEnd::SizeLies: return "条目大小与数据不符"_text;
    case ExtractEnd::NoRoom: return "磁盘空间不足"_text;
    case ExtractEnd::CannotWrite: return "无法写入"_text;
    case ExtractEnd::DataError: return "数据校验错误"_text;
    case ExtractEnd::Cancelled: return "已取消"_text;
  }
  return Text();
}

bool toolMayTakeOver(ExtractEnd end) {
  return end == ExtractEnd::Unsupported || end == ExtractEnd::StoppedAtMethod || end == ExtractEnd::NotArchive;
}

namespace {

// Opens the archive without waiting: a FIFO or device never blocks the caller.
UniqueFd openArchive(const FsPath& path, struct stat& info) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return UniqueFd();
  return fd;
}

}  // namespace

std::optional<ArchivePlan> planArchive(const FsPath& archive) {
  struct stat info {};
  UniqueFd source = openArchive(archive, info);
  if (!source.valid()) return std::nullopt;
  std::uint64_t archiveSize = static_cast<std::uint64_t>(info.st_size);
  const ArchiveSource from{source.get(), nullptr, archiveSize};
  std::optional<Directory> directory = findDirectory(from, archiveSize);
  if (!directory) return std::nullopt;
  return surveyDirectory(from, archiveSize, *directory).plan;
}

namespace {

using EntryDone = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct PlannedEntry {
  Entry entry;
  std::vector<FsPath> components;
  bool folder = false;
};

// Whether two entries would meet at one path (a name twice, a file where a
// folder goes): then only the order of writing decides, and it stays one thread's.
bool pathsMeet(const std::vector<PlannedEntry>& entries) {
  std::unordered_set<FsPath> files, folders;
  for (const PlannedEntry& p : entries) {
    const std::size_t n = p.components.size();
    if (p.folder) {
      folders.insert(joinedComponents(p.components, n));
      continue;
    }
    if (!files.insert(joinedComponents(p.components, n)).second) return true;
    for (std::size_t i = 1; i < n; ++i) folders.insert(joinedComponents(p.components, i));
  }
  for (const FsPath& file : files)
    if (folders.count(file)) return true;
  return false;
}

void lowerTo(std::atomic<std::size_t>& value, std::size_t candidate) {
  std::size_t seen = value.load();
  while (candidate < seen && !value.compare_exchange_weak(seen, candidate)) {
  }
}

// What one extraction works with, whichever path it takes.
struct Run {
  const ArchiveSource& source;
  const struct stat& info;
  int root;
  const FsPath& rootPath;
  const Directory& directory;
  const Survey& survey;
  const ExtractOptions& options;
  std::int64_t localOffset;  // taken once, on the caller's thread: the time zone is not read from workers
  std::size_t nameMax;       // the longest name a folder of the target holds

  bool cancelled() const { return options.cancelRequested && options.cancelRequested(); }
};


// The entry's path below the target, or why it has none.
ExtractEnd placeEntry(const Run& run, const Entry& entry, std::optional<EntryPath>& path) {
  if (isUnsafeEntryName(entry.name)) return ExtractEnd::UnsafeName;
  path = entryPath(entry.name, entry.utf8);
  if (!path) return ExtractEnd::CannotWrite;
  for (const FsPath& component : path->components)
    if (component.bytes().size() > run.nameMax) return ExtractEnd::NameTooLong;
  if (entry.dataStart + entry.compressedSize > roomEnd(run.survey, entry.localStart, run.directory.start))
    return ExtractEnd::Overlap;
  return ExtractEnd::Done;
}

// Where headers cannot be read the entries before them are the archive.
ExtractOutcome unreadable(const EntryReader& reader) {
  return {reader.metUnsupported() ? ExtractEnd::StoppedAtMethod : ExtractEnd::StoppedEarly, reader.lastName()};
}

// Extraction on several threads: every header is read and checked first, in
// directory order; the folders are made, in order; then the files are written
// by the workers, taking the entries in order. The outcome is the one the
// entries give in directory order: a file written past the entry that ended
// the extraction, which the one-thread path would not have reached, is
// removed again. Nothing when the archive is better left to one thread.
std::optional<ExtractOutcome> extractInParallel(const Run& run, unsigned threads, Helpers& helpers,
                                               Handover* handover) {
  using End = ExtractEnd;
  const ArchiveSource& archive = run.source;
  const Directory& directory = run.directory;
  const int root = run.root;
  const EntryDone& entryDone = run.options.entryDone;
  const std::uint64_t archiveSize = static_cast<std::uint64_t>(run.info.st_size);
  std::vector<PlannedEntry> planned;
  planned.reserve(directory.entries);
  ExtractOutcome stop{End::Done, {}};
  EntryReader reader(archive, archiveSize, directory);
  std::size_t files = 0;
  for (std::uint32_t index = 0; index < directory.entries; ++index) {
    std::optional<Entry> entry = reader.next();
    if (!entry) {
      stop = unreadable(reader);
      break;
    }
    std::optional<EntryPath> path;
    if (const End placed = placeEntry(run, *entry, path); placed != End::Done) {
      stop = {placed, entryText(*entry)};
      break;
    }
    const bool folder = isFolderEntry(entry->attributes);
    if (!folder && !path->endsInName) {
      stop = {End::Unsupported, entryText(*entry)};
      break;
    }
    files += folder ? 0 : 1;
    planned.push_back({std::move(*entry), std::move(path->components), folder});
  }
  if (files < 2 || pathsMeet(planned)) return std::nullopt;

  std::uint64_t declaredLeft = run.survey.plan.bytesNeeded();
  std::uint64_t entriesLeft = run.survey.plan.inodesNeeded();
  std::uint64_t bytesSinceCheck = 0, entriesSinceCheck = 0;
  std::mutex madeMutex, countMutex;
  std::vector<std::pair<std::size_t, FsPath>> made;
  std::uint64_t entriesDone = 0;
  auto countOne = [&] {
    if (!entryDone) return;
    std::lock_guard lock(countMutex);
    entryDone(++entriesDone, directory.entries);
  };
  if (entryDone) entryDone(0, directory.entries);
  EntryWriter folders(archive, run.info, run.localOffset);
  folders.noteMadeFolders(&made);
  std::size_t limit = planned.size();
  ExtractOutcome folderFailure;
  for (std::size_t i = 0; i < planned.size(); ++i) {
    const PlannedEntry& p = planned[i];
    if (!p.folder) continue;
    folders.makingFor(i);
    if (run.cancelled()) {
      limit = i;
      folderFailure = {End::Cancelled, {}};
      break;
    }
    if (folders.openFolder(root, p.components, p.components.size(), true) < 0) {
      limit = i;
      folderFailure = {End::CannotWrite, entryText(p.entry)};
      break;
    }
    declaredLeft -= std::min(declaredLeft, blockOverhead(1));
    entriesLeft -= std::min<std::uint64_t>(entriesLeft, 1);
    countOne();
  }

  std::vector<End> results(planned.size(), End::Done);
  enum : char { kNotMade, kWritten, kHandedOver };
  std::vector<char> created(planned.size(), kNotMade);
  std::atomic<std::size_t> next{0}, failedAt{limit};
  std::mutex roomMutex;
  WorkPool& pool = helpers.pool();
  auto work = [&] {
    std::vector<std::pair<std::size_t, FsPath>> madeHere;
    EntryWriter writer(archive, run.info, run.localOffset);
    writer.writeLargeEntriesWith(helpers);
    writer.noteMadeFolders(&madeHere);
    auto handIn = [&] {
      std::lock_guard lock(madeMutex);
      made.insert(made.end(), madeHere.begin(), madeHere.end());
    };
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= limit || i > failedAt.load()) return handIn();
      const PlannedEntry& p = planned[i];
      if (p.folder) continue;
      writer.makingFor(i);
      if (run.cancelled()) {
        results[i] = End::Cancelled;
        lowerTo(failedAt, i);
        return handIn();
      }
      {
        // Others may fill the disk meanwhile: the room is looked at again as we go.
        std::lock_guard lock(roomMutex);
        if (bytesSinceCheck >= kRoomCheckBytes || entriesSinceCheck >= kRoomCheckEntries) {
          bytesSinceCheck = entriesSinceCheck = 0;
          if (!leavesRoomAt(root, declaredLeft, entriesLeft)) {
            results[i] = End::NoRoom;
            lowerTo(failedAt, i);
            return handIn();
          }
        }
      }
      bool made = false;
      if (handover && writer.handOver(root, p.components, p.entry, *handover)) {
        results[i] = End::Done;
        created[i] = kHandedOver;
      } else {
        results[i] = writer.writeFile(root, p.components, p.entry, &made);
        created[i] = made ? kWritten : kNotMade;
      }
      if (results[i] != End::Done) lowerTo(failedAt, i);
      else countOne();
      std::lock_guard lock(roomMutex);
      declaredLeft -= std::min(declaredLeft, p.entry.size + blockOverhead(1));
      entriesLeft -= std::min<std::uint64_t>(entriesLeft, 1);
      bytesSinceCheck += p.entry.size;
      entriesSinceCheck += 1;
    }
  };
  // This thread works too; a task that starts once the entries are all taken has nothing to do.
  WorkGroup workers;
  const unsigned count = static_cast<unsigned>(std::min<std::size_t>(threads, files));
  for (unsigned t = 1; t < count; ++t)
    pool.submit(
        workers,
        [&work] {
          work();
          return true;
        },
        WorkPool::joining);
  work();
  pool.wait(workers);

  std::size_t ended = limit;
  for (std::size_t i = 0; i < limit; ++i)
    if (results[i] != End::Done) {
      ended = i;
      break;
    }
  if (ended == planned.size()) return stop;
  for (std::size_t i = ended + 1; i < planned.size(); ++i) {
    if (created[i] == kNotMade) continue;
    const std::vector<FsPath>& c = planned[i].components;
    if (created[i] == kHandedOver) {
      removeTree(run.rootPath / c.front());
      continue;
    }
    int parent = folders.openFolder(root, c, c.size() - 1, false);
    if (parent >= 0) ::unlinkat(parent, c.back().c_str(), 0);
  }
  // Then the folders made only for what came after, deepest first, where empty.
  std::sort(made.begin(), made.end(),
            [](const auto& a, const auto& b) { return a.second.bytes().size() > b.second.bytes().size(); });
  for (const auto& [index, path] : made)
    if (index > ended) ::unlinkat(root, path.c_str(), AT_REMOVEDIR);
  if (ended == limit) return folderFailure;
  const Text entry = results[ended] == End::Cancelled ? Text() : entryText(planned[ended].entry);
  return ExtractOutcome{results[ended], entry};
}

int openTarget(const FsPath& targetPath, UniqueFd& root) {
  root = UniqueFd(::open(targetPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid()) {
    if (!makeFolders(targetPath)) return -1;
    root = UniqueFd(::open(targetPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return root.valid() ? root.get() : -1;
}

// The root names that more than one entry uses, as a file, a folder or a
// folder's first component.
std::unordered_set<FsPath> sharedRootNames(const ArchiveSource& source, std::uint64_t size, const Directory& directory) {
  std::unordered_set<FsPath> seen, shared;
  EntryReader reader(source, size, directory, false);
  for (std::uint32_t index = 0; index < directory.entries; ++index) {
    std::optional<Entry> entry = reader.next();
    if (!entry) break;
    std::optional<EntryPath> path = entryPath(entry->name, entry->utf8);
    if (path && !path->components.empty() && !seen.insert(path->components.front()).second)
      shared.insert(path->components.front());
  }
  return shared;
}

std::size_t longestName(int folder) {
  const long longest = ::fpathconf(folder, _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

// Every check and limit is the same whichever source the bytes come from.
ExtractOutcome extractFrom(const ArchiveSource& source, const struct stat& info, int root, const FsPath& rootPath,
                           const ExtractOptions& options) {
  using End = ExtractEnd;
  std::uint64_t archiveSize = static_cast<std::uint64_t>(info.st_size);
  if (!passesBeginningCheck(source)) return {End::NotArchive, {}};
  std::optional<Directory> directory = findDirectory(source, archiveSize);
  if (!directory) return {End::NotArchive, {}};

  // Everything the directory declares is weighed before anything is written.
  const Survey survey = surveyDirectory(source, archiveSize, *directory);
  if (survey.overlapping) return {End::Overlap, {}};
  std::uint64_t declaredLeft = survey.plan.bytesNeeded();
  std::uint64_t entriesLeft = survey.plan.inodesNeeded();
  if (!leavesRoomAt(root, declaredLeft, entriesLeft)) return {End::NoRoom, {}};

  const Run run{source, info, root, rootPath, *directory, survey, options, localTimeOffset(), longestName(root)};
  std::optional<Handover> handover;
  if (options.handover && options.handover->take) {
    handover.emplace(*options.handover);
    handover->shared = sharedRootNames(source, archiveSize, *directory);
  }
  Handover* const handing = handover ? &*handover : nullptr;
  const unsigned threads = options.threads ? options.threads : workThreads();
  Helpers helpers(options.pool, threads);
  if (threads > 1)
    if (std::optional<ExtractOutcome> outcome = extractInParallel(run, threads, helpers, handing)) return *outcome;

  EntryWriter writer(source, info, run.localOffset);
  if (threads > 1) writer.writeLargeEntriesWith(helpers);
  EntryReader reader(source, archiveSize, *directory);
  std::uint64_t bytesSinceCheck = 0, entriesSinceCheck = 0;
  const EntryDone& entryDone = options.entryDone;
  if (entryDone) entryDone(0, directory->entries);
  for (std::uint32_t index = 0; index < directory->entries; ++index) {
    if (run.cancelled()) return {End::Cancelled, {}};
    std::optional<Entry> entry = reader.next();
    if (!entry) return unreadable(reader);
    // The entry's name becomes a text only when it names a failure.
    auto failed = [&entry](End end) { return ExtractOutcome{end, entryText(*entry)}; };
    std::optional<EntryPath> path;
    if (const End placed = placeEntry(run, *entry, path); placed != End::Done) return failed(placed);
    // Others may fill the disk meanwhile: the room is looked at again as we go.
    if (bytesSinceCheck >= kRoomCheckBytes || entriesSinceCheck >= kRoomCheckEntries) {
      if (!leavesRoomAt(root, declaredLeft, entriesLeft)) return failed(End::NoRoom);
      bytesSinceCheck = entriesSinceCheck = 0;
    }
    const std::vector<FsPath>& components = path->components;
    if (isFolderEntry(entry->attributes)) {
      if (writer.openFolder(root, components, components.size(), true) < 0) return failed(End::CannotWrite);
    } else if (!path->endsInName) {
      return failed(End::Unsupported);  // a file entry named like a folder ("a/") cannot be created as a file
    } else if (!handing || !writer.handOver(root, components, *entry, *handing)) {
      End written = writer.writeFile(root, components, *entry);
      if (written != End::Done) return failed(written);
    }
    declaredLeft -= std::min(declaredLeft, entry->size + blockOverhead(1));
    entriesLeft -= std::min<std::uint64_t>(entriesLeft, 1);
    bytesSinceCheck += entry->size;
    entriesSinceCheck += 1;
    if (entryDone) entryDone(index + 1, directory->entries);
  }
  return {End::Done, {}};
}

}  // namespace

ExtractOutcome extractArchiveWith(const FsPath& archivePath, const FsPath& targetPath, const ExtractOptions& options) {
  using End = ExtractEnd;
  if (targetPath.empty() || (!options.inMemory && archivePath.empty())) return {End::BadArgument, {}};
  struct stat info {};
  UniqueFd file;
  if (!options.inMemory) {
    if (::stat(archivePath.c_str(), &info) != 0) return {End::BadArgument, {}};
    UniqueFd root;
    if (openTarget(targetPath, root) < 0) return {End::NoTarget, {}};
    file = openArchive(archivePath, info);
    if (!file.valid()) return {End::NotArchive, {}};
    return extractFrom({file.get(), nullptr, static_cast<std::uint64_t>(info.st_size)}, info, root.get(), targetPath,
                       options);
  }
  UniqueFd root;
  if (openTarget(targetPath, root) < 0) return {End::NoTarget, {}};
  // No file of its own: device and inode 0 name no file that could be replaced.
  const std::span<const std::uint8_t> bytes = *options.inMemory;
  info.st_size = static_cast<off_t>(bytes.size());
  static const std::uint8_t none = 0;
  return extractFrom({-1, bytes.empty() ? &none : bytes.data(), bytes.size()}, info, root.get(), targetPath, options);
}

int extractArchive(const Text& archive, const Text& targetFolder) {
  return extractResultCode(extractArchiveWith(toFsPath(archive), toFsPath(targetFolder), {}).end);
}

}  // namespace quillora
