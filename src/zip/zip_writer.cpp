#include "zip/zip_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "project/file_descriptor.h"
#include "project/file_replace.h"
#include "project/file_system.h"
#include "project/paths.h"
#include "zip/compressed_content.h"
#include "zip/deflate_direct.h"
#include "zip/deflate_parallel.h"
#include "zip/deflate_stream.h"
#include "zip/zip_format.h"
#include "zip/zip_names.h"
#include "zip/zip_pool.h"
#include "zip/zip_times.h"
#include "zip/zip_walk.h"

namespace quillora {

namespace {

using namespace zip;

struct CentralRecord {
  Text name;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t dos = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressedSize = 0;
  std::uint32_t size = 0;
  std::uint32_t attributes = 0;
  std::uint32_t offset = 0;
  std::uint32_t modified = 0;
};

enum class Added { Yes, Skipped, Failed };

bool isStoredSuffix(const Text& name) {
  static const char* const stored[] = {".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
  const Text suffix = nameSuffix(name);
  for (const char* s : stored)
    if (suffix == s) return true;
  return false;
}

bool holdsCompressedFile(int in, const Text& name) {
  std::uint8_t head[16];
  const ssize_t got = ::pread(in, head, sizeof head, 0);
  return got > 0 && holdsCompressedData(head, static_cast<std::size_t>(got), name);
}

enum class OwnDeflate { Done, PutFailed, NotTaken };

// Deflates the file's `size` bytes on this thread with our own parser where
// they are compressed already, which it takes faster than zlib's, into the
// same bytes. NotTaken leaves the file to zlib's, as it was: data of another
// kind, a small file, one whose size changed, a read that failed.
template <class Put>
OwnDeflate deflateOwn(int in, const Text& name, std::uint64_t size, std::uint32_t& crc, Put&& put) {
  // Below this, setting the parse up costs more than it saves.
  constexpr std::uint64_t kLeast = 16 << 10;
  if (size < kLeast || size > maxSize32 || !holdsCompressedFile(in, name)) return OwnDeflate::NotTaken;
  bool putFailed = false;
  deflating::ParallelTuning tuning;
  tuning.parse = deflating::PhaseOne::Own;
  // Small rounds: the file's input, blocks and deflated copy are held at
  // once only for a round, and every thread of the pool may be doing this.
  tuning.round = 512 << 10;
  const deflating::ParallelResult result = deflating::deflateDirect(
      size, [in](std::uint64_t at, std::uint8_t* to, std::size_t n) { return readAt(in, at, to, n); },
      [&](const std::uint8_t* data, std::size_t n) { return put(data, n) || (putFailed = true, false); }, 1, {}, crc,
      tuning, nullptr);
  if (putFailed) return OwnDeflate::PutFailed;
  std::uint8_t more;
  if (result != deflating::ParallelResult::Done || ::pread(in, &more, 1, static_cast<off_t>(size)) != 0)
    return OwnDeflate::NotTaken;
  return OwnDeflate::Done;
}

// One archive being written: the open file, where its data ends, the headers
// kept for the central directory, and a deflate stream reused for every entry.
class ArchiveWriter {
 public:
  // Writes into the open file, which is never itself added as an entry, nor is
  // the file it is to replace.
  void start(int fd, const struct stat* replaced) {
    fd_ = fd;
    struct stat info {};
    if (::fstat(fd_, &info) == 0) own_ = {info.st_dev, info.st_ino};
    if (replaced) replaced_ = {replaced->st_dev, replaced->st_ino};
  }

  Added addFileAt(int folderFd, const FsPath& fsName, const Text& name, bool hidden) {
    if (!nameFits(name)) return Added::Failed;
    UniqueFd in(::openat(folderFd, fsName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!in) return errno == ENOENT || errno == ELOOP ? Added::Skipped : Added::Failed;
    return addOpenFile(in.get(), name, hidden);
  }

  bool addFolder(const Text& relativeName) {
    Text name = relativeName;
    if (name.empty() || name.back() != '/') name += '/';
    if (!nameFits(name)) return false;
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    CentralRecord record;
    record.name = name;
    record.method = methodStored;
    record.dos = dosDateTime(now);
    record.modified = clampedUnixTime(now);
    record.attributes = folderAttributes;
    if (end_ > maxSize32) return false;
    record.offset = static_cast<std::uint32_t>(end_);
    std::uint32_t unixTimes[3] = {record.modified, record.modified, record.modified};
    if (!writeLocalHeader(record, unixTimes)) return false;
    end_ += localHeaderSize + name.size() + localTimestampSize;
    records_.push_back(std::move(record));
    return true;
  }

  // The bytes of every file added so far.
  std::uint64_t bytesRead() const { return bytesRead_; }

  // Writes the central directory and end record for what was added; the file
  // is cut after them.
  bool finish() {
    bool ok = end_ <= maxSize32;
    std::uint64_t directoryStart = end_;
    std::vector<std::uint8_t> block;
    block.reserve(bufferSize + centralHeaderSize + maxNameLength + centralTimestampSize);
    std::uint64_t position = directoryStart;
    auto flushBlock = [&] {
      ok = ok && writeAt(fd_, position, block.data(), block.size());
      position += block.size();
      block.clear();
    };
    for (const CentralRecord& r : records_) {
      std::uint8_t h[centralHeaderSize + centralTimestampSize];
      put32(h, centralSignature);
      put16(h + 4, versionMadeBy);
      put16(h + 6, versionNeeded);
      put16(h + 8, r.flags);
      put16(h + 10, r.method);
      put32(h + 12, r.dos);
      put32(h + 16, r.crc);
      put32(h + 20, r.compressedSize);
      put32(h + 24, r.size);
      put16(h + 28, static_cast<std::uint16_t>(r.name.size()));
      put16(h + 30, centralTimestampSize);
      put16(h + 32, 0);
      put16(h + 34, 0);
      put16(h + 36, 0);
      put32(h + 38, r.attributes);
      put32(h + 42, r.offset);
      std::uint8_t* ut = h + centralHeaderSize;
      put16(ut, timestampId);
      put16(ut + 2, 5);
      ut[4] = 7;  // the local flags byte, although only the modification time follows
      put32(ut + 5, r.modified);
      block.insert(block.end(), h, h + centralHeaderSize);
      block.insert(block.end(), r.name.begin(), r.name.end());
      block.insert(block.end(), ut, ut + centralTimestampSize);
      if (block.size() >= bufferSize) flushBlock();
    }
    std::uint64_t directorySize = position + block.size() - directoryStart;
    std::uint8_t e[endRecordSize];
    put32(e, endSignature);
    put16(e + 4, 0);
    put16(e + 6, 0);
    put16(e + 8, static_cast<std::uint16_t>(records_.size()));
    put16(e + 10, static_cast<std::uint16_t>(records_.size()));
    put32(e + 12, static_cast<std::uint32_t>(directorySize));
    put32(e + 16, static_cast<std::uint32_t>(directoryStart));
    put16(e + 20, 0);
    block.insert(block.end(), e, e + endRecordSize);
    flushBlock();
    ok = ok && directorySize <= maxSize32;
    ok = ok && ::ftruncate(fd_, static_cast<off_t>(position)) == 0;
    return ok;
  }

  // What is known of a file before its data is read: taken in walk order.
  struct Prepared {
    CentralRecord record;
    std::uint32_t unixTimes[3] = {};
    std::uint64_t statSize = 0;
  };

  Added prepare(int in, const Text& name, bool hidden, Prepared& p) const {
    struct statx info {};
    if (::statx(in, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return Added::Failed;
    if (!S_ISREG(info.stx_mode)) return Added::Skipped;
    // An archive written inside the folder it holds is never added to itself.
    const FileId id{::makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
    if (id == own_ || id == replaced_) return Added::Skipped;
    if (info.stx_size > maxSize32) return Added::Failed;

    CentralRecord& record = p.record;
    record.name = name;
    record.method = isStoredSuffix(name) ? methodStored : methodDeflated;
    record.dos = dosDateTime(info.stx_mtime.tv_sec);
    record.modified = clampedUnixTime(info.stx_mtime.tv_sec);
    std::int64_t born = (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_mtime.tv_sec;
    p.unixTimes[0] = record.modified;
    p.unixTimes[1] = clampedUnixTime(info.stx_atime.tv_sec);
    p.unixTimes[2] = clampedUnixTime(born);
    bool readOnly = (info.stx_mode & S_IWUSR) == 0;
    record.attributes = unixRegularFile | unixOwnerRead | (readOnly ? 0 : unixOwnerWrite) | attrArchive |
                        (readOnly ? attrReadOnly : 0) | (hidden ? attrHidden : 0);
    p.statSize = info.stx_size;
    return Added::Yes;
  }

  // Streams the file's data straight into the archive, from where it is read now.
  Added writeStreamed(int in, Prepared& p) {
    if (records_.size() >= maxEntries || end_ > maxSize32) return Added::Failed;
    CentralRecord& record = p.record;
    record.offset = static_cast<std::uint32_t>(end_);
    // Provisional header; the final CRC-32 and sizes replace it once the data is out.
    CentralRecord provisional = record;
    provisional.flags = flagDataDescriptor;
    provisional.size = static_cast<std::uint32_t>(p.statSize);
    provisional.compressedSize = record.method == methodStored ? provisional.size : 0;
    if (!writeLocalHeader(provisional, p.unixTimes)) return Added::Failed;
    std::uint64_t dataStart = end_ + localHeaderSize + record.name.size() + localTimestampSize;

    std::uint64_t size = 0, compressedSize = 0;
    std::uint32_t crc = 0;
    if (record.method == methodDeflated) {
      std::uint64_t at = dataStart;
      const OwnDeflate own = deflateOwn(in, record.name, p.statSize, crc, [&](const std::uint8_t* data, std::size_t n) {
        if (!writeAt(fd_, at, data, n)) return false;
        at += n;
        return true;
      });
      if (own == OwnDeflate::PutFailed) return Added::Failed;
      if (own == OwnDeflate::Done) return finishEntry(p, dataStart, crc, p.statSize, at - dataStart);
    }
    bool ok = record.method == methodStored ? copyStored(in, dataStart, crc, size)
                                            : copyDeflated(in, dataStart, crc, size, compressedSize);
    if (record.method == methodStored) compressedSize = size;
    if (!ok) return Added::Failed;
    return finishEntry(p, dataStart, crc, size, compressedSize);
  }

  // Writes an entry whose data was made elsewhere, header first.
  Added writeMade(Prepared& p, std::uint32_t crc, std::uint64_t size, const std::vector<std::uint8_t>& data) {
    if (records_.size() >= maxEntries || end_ > maxSize32) return Added::Failed;
    p.record.offset = static_cast<std::uint32_t>(end_);
    std::uint64_t dataStart = end_ + localHeaderSize + p.record.name.size() + localTimestampSize;
    if (!data.empty() && !writeAt(fd_, dataStart, data.data(), data.size())) return Added::Failed;
    return finishEntry(p, dataStart, crc, size, data.size());
  }

  // The same for data made into a file of its own, copied in.
  Added writeSpilled(Prepared& p, std::uint32_t crc, std::uint64_t size, int spill, std::uint64_t length) {
    if (records_.size() >= maxEntries || end_ > maxSize32) return Added::Failed;
    p.record.offset = static_cast<std::uint32_t>(end_);
    std::uint64_t dataStart = end_ + localHeaderSize + p.record.name.size() + localTimestampSize;
    // In the kernel where it can, which spares the copy through this buffer.
    std::uint64_t done = 0;
    while (done < length) {
      loff_t from = static_cast<loff_t>(done), to = static_cast<loff_t>(dataStart + done);
      const ssize_t n = ::copy_file_range(spill, &from, fd_, &to, static_cast<std::size_t>(length - done), 0);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;  // not on this file system, or a fault the plain copy reports
      }
      done += static_cast<std::uint64_t>(n);
    }
    for (; done < length;) {
      std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, sizeof input_));
      if (!readAt(spill, done, input_, n) || !writeAt(fd_, dataStart + done, input_, n)) return Added::Failed;
      done += n;
    }
    return finishEntry(p, dataStart, crc, size, length);
  }

  Added addOpenFile(int in, const Text& name, bool hidden) {
    if (!nameFits(name)) return Added::Failed;
    Prepared p;
    Added prepared = prepare(in, name, hidden, p);
    return prepared == Added::Yes ? writeStreamed(in, p) : prepared;
  }

  bool nameFits(const Text& name) const {
    return !name.empty() && name.size() <= maxNameLength && records_.size() < maxEntries;
  }

 private:
  Added finishEntry(Prepared& p, std::uint64_t dataStart, std::uint32_t crc, std::uint64_t size,
                    std::uint64_t compressedSize) {
    if (size > maxSize32 || compressedSize > maxSize32 || dataStart + compressedSize > maxSize32)
      return Added::Failed;
    CentralRecord& record = p.record;
    record.flags = record.method == methodDeflated ? flagLevelMaximum : 0;
    record.crc = crc;
    record.size = static_cast<std::uint32_t>(size);
    record.compressedSize = static_cast<std::uint32_t>(compressedSize);
    if (!writeLocalHeader(record, p.unixTimes)) return Added::Failed;
    end_ = dataStart + compressedSize;
    bytesRead_ += size;
    records_.push_back(std::move(record));
    return Added::Yes;
  }

  bool writeLocalHeader(const CentralRecord& r, const std::uint32_t unixTimes[3]) {
    std::uint8_t h[localHeaderSize];
    put32(h, localSignature);
    put16(h + 4, versionNeeded);
    put16(h + 6, r.flags);
    put16(h + 8, r.method);
    put32(h + 10, r.dos);
    put32(h + 14, r.crc);
    put32(h + 18, r.compressedSize);
    put32(h + 22, r.size);
    put16(h + 26, static_cast<std::uint16_t>(r.name.size()));
    put16(h + 28, localTimestampSize);
    std::uint8_t ut[localTimestampSize];
    put16(ut, timestampId);
    put16(ut + 2, 13);
    ut[4] = 7;
    for (int i = 0; i < 3; ++i) put32(ut + 5 + 4 * i, unixTimes[i]);
    std::uint64_t at = r.offset;
    return writeAt(fd_, at, h, sizeof h) && writeAt(fd_, at + sizeof h, r.name.data(), r.name.size()) &&
           writeAt(fd_, at + sizeof h + r.name.size(), ut, sizeof ut);
  }

  bool copyStored(int in, std::uint64_t position, std::uint32_t& crc, std::uint64_t& size) {
    crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
    for (;;) {
      ssize_t got = readSome(in, input_, sizeof input_);
      if (got < 0) return false;
      if (got == 0) return true;
      crc = static_cast<std::uint32_t>(crc32(crc, input_, static_cast<uInt>(got)));
      if (!writeAt(fd_, position, input_, static_cast<std::size_t>(got))) return false;
      position += static_cast<std::uint64_t>(got);
      size += static_cast<std::uint64_t>(got);
      if (size > maxSize32) return false;
    }
  }

  bool copyDeflated(int in, std::uint64_t position, std::uint32_t& crc, std::uint64_t& size,
                    std::uint64_t& compressedSize) {
    z_stream* z = stream_.fresh();
    if (!z) return false;
    crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
    const DeflateEnd end = deflateAll(
        z,
        [&](const std::uint8_t*& data, std::size_t& length) {
          const ssize_t got = readSome(in, input_, sizeof input_);
          if (got < 0) return false;
          crc = static_cast<std::uint32_t>(crc32(crc, input_, static_cast<uInt>(got)));
          size += static_cast<std::uint64_t>(got);
          data = input_;
          length = static_cast<std::size_t>(got);
          return size <= maxSize32;
        },
        [&](const std::uint8_t* data, std::size_t n) {
          if (!writeAt(fd_, position, data, n)) return false;
          position += n;
          compressedSize += n;
          return true;
        });
    return end == DeflateEnd::Done && compressedSize <= maxSize32;
  }

  struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
  };
  int fd_ = -1;
  FileId own_, replaced_{~dev_t(0), ~ino_t(0)};
  std::uint64_t end_ = 0;  // where the next entry starts
  std::uint64_t bytesRead_ = 0;
  std::vector<CentralRecord> records_;
  DeflateStream stream_;
  std::uint8_t input_[bufferSize];
};

// Reads and deflates a file into memory on a worker thread, exactly as the
// writer would have streamed it, so that the bytes are the same.
struct MadeEntry {
  ArchiveWriter::Prepared prepared;
  UniqueFd in;
  Text folderName;     // set for a folder entry, which has no data
  bool submitted = false;      // false: streamed by the writer itself
  std::uint64_t reserved = 0;  // the memory it holds, with one open-file slot once submitted
  const FsPath* spillFolder = nullptr;  // set: the data goes to a nameless file there, not memory
  WorkPool* helpers = nullptr;  // set: a large deflated file may be deflated with the pool's threads
  // What it holds then, and where its data goes.
  std::uint64_t spreadRoom = 0;
  const FsPath* spreadSpill = nullptr;
  deflating::PhaseOne phaseOne = deflating::PhaseOne::Measured;
  UniqueFd spill;
  std::uint64_t spilled = 0;
  bool done = false, ok = true, tooLarge = false;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  std::vector<std::uint8_t> data;
};

enum class Spread { Done, NotDone, NoRoom };

// Deflates the file on the pool's threads as well as this one, into the very
// bytes one stream writes; a file that changes meanwhile, or data the parallel
// deflate does not take, is left to one thread.
Spread spreadDeflate(MadeEntry& e) {
  const int in = e.in.get(), spill = e.spill.get();
  const std::uint64_t size = e.prepared.statSize;
  std::uint64_t produced = 0;
  std::uint32_t crc = 0;
  WorkPool& pool = *e.helpers;
  deflating::ParallelTuning tuning;
  tuning.parse = e.phaseOne;
  const deflating::ParallelResult result = deflating::deflateParallel(
      size, [in](std::uint64_t at, std::uint8_t* to, std::size_t n) { return readAt(in, at, to, n); },
      [spill, &produced](const std::uint8_t* data, std::size_t n) {
        if (!writeAt(spill, produced, data, n)) return false;
        produced += n;
        return true;
      },
      // Its helpers join work begun already, which holds memory until it ends.
      workThreads(), [&pool](std::function<void()> task) { pool.submit(std::move(task), WorkPool::joining); }, crc,
      tuning);
  if (result == deflating::ParallelResult::WriteFailed) return Spread::NoRoom;
  std::uint8_t more;
  if (result != deflating::ParallelResult::Done || ::pread(in, &more, 1, static_cast<off_t>(size)) != 0)
    return Spread::NotDone;
  e.spilled = produced;
  e.crc = crc;
  e.size = size;
  return Spread::Done;
}

// Reads the file through one buffer, deflating it unless `stream` is null, and
// hands the bytes on to `put`, which counts them in `produced`. False from
// `put` means they do not fit where they go (marked too large: the writer then
// streams the file itself). Data compressed already goes to our own parser.
template <class Put>
bool encodeEntry(MadeEntry& e, z_stream* stream, std::uint64_t& produced, Put&& put) {
  if (stream) {
    switch (deflateOwn(e.in.get(), e.prepared.record.name, e.prepared.statSize, e.crc, put)) {
      case OwnDeflate::Done:
        e.size = e.prepared.statSize;
        return true;
      case OwnDeflate::PutFailed:
        e.tooLarge = true;
        return false;
      case OwnDeflate::NotTaken:
        produced = 0;  // zlib's stream starts again from the top
        break;
    }
  }
  std::uint8_t input[bufferSize];
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
  std::uint64_t size = 0;
  auto more = [&](const std::uint8_t*& data, std::size_t& length) {
    ssize_t got;
    do got = ::pread(e.in.get(), input, sizeof input, static_cast<off_t>(size));
    while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    crc = static_cast<std::uint32_t>(crc32(crc, input, static_cast<uInt>(got)));
    size += static_cast<std::uint64_t>(got);
    data = input;
    length = static_cast<std::size_t>(got);
    return size <= maxSize32;
  };
  DeflateEnd end = DeflateEnd::Done;
  if (stream) {
    end = deflateAll(stream, more, put);
  } else {
    for (const std::uint8_t* data = nullptr;;) {
      std::size_t length = 0;
      if (!more(data, length)) end = DeflateEnd::ReadFailed;
      else if (length > 0 && !put(data, length)) end = DeflateEnd::PutFailed;
      if (end != DeflateEnd::Done || length == 0) break;
    }
  }
  if (end == DeflateEnd::PutFailed) e.tooLarge = true;
  else if (end != DeflateEnd::Done) e.ok = false;
  if (end != DeflateEnd::Done) return false;
  e.crc = crc;
  e.size = size;
  return true;
}

// Deflates a large file into a nameless file beside the archive; where that
// cannot be made or written, the writer streams the file.
void spillEntry(MadeEntry& e, z_stream* stream) {
  e.spill = UniqueFd(::open(e.spillFolder->c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!e.spill) {
    e.tooLarge = true;
    return;
  }
  if (stream && e.helpers) {
    const Spread spread = spreadDeflate(e);
    if (spread == Spread::Done) return;
    if (spread == Spread::NoRoom) {
      e.tooLarge = true;  // no room beside the archive: the writer streams it instead
      e.spill = UniqueFd();
      return;
    }
  }
  std::uint64_t produced = 0;
  const bool made = encodeEntry(e, stream, produced, [&](const std::uint8_t* data, std::size_t n) {
    if (n > 0 && !writeAt(e.spill.get(), produced, data, n)) return false;
    produced += n;
    return true;
  });
  if (!made) {
    if (e.tooLarge) e.spill = UniqueFd();
    return;
  }
  e.spilled = produced;
}

// Whether a file that may be deflated on every thread is; where not, it keeps
// only the room and place of an ordinary entry.
void judgeSpreading(MadeEntry& e) {
  WorkPool& pool = *e.helpers;
  const int fd = e.in.get();
  const std::uint64_t size = e.prepared.statSize;
  const std::uint64_t ordinary = e.reserved;
  const std::uint64_t more = e.spreadRoom > ordinary ? e.spreadRoom - ordinary : 0;
  // Spreading costs more work in all, which pays only where the other
  // threads would finish what waits for them before this file alone, and
  // more memory, which it takes only when free.
  const unsigned threads = pool.threads();
  const bool spreading = threads > 1 && size * (threads - 1) > pool.waitingCost() && pool.tryTake(more);
  if (!spreading) {
    e.helpers = nullptr;
    return;
  }
  e.reserved += more;
  // Compressed already: zlib's parse would store it, which ours takes faster.
  if (holdsCompressedFile(fd, e.prepared.record.name)) e.phaseOne = deflating::PhaseOne::Own;
  else e.phaseOne = deflating::measureInput(
      size, [fd](std::uint64_t at, std::uint8_t* to, std::size_t n) { return readAt(fd, at, to, n); }, workThreads(),
      [&pool](std::function<void()> task) { pool.submit(std::move(task), WorkPool::joining); });
  e.spillFolder = e.spreadSpill;
}

void makeEntry(MadeEntry& e) {
  thread_local DeflateStream deflater;
  const bool stored = e.prepared.record.method == methodStored;
  z_stream* stream = stored ? nullptr : deflater.fresh();
  if (!stored && !stream) {
    e.ok = false;
    return;
  }
  if (e.helpers) judgeSpreading(e);
  if (e.spillFolder) {
    spillEntry(e, stream);
    return;
  }
  // The room reserved for it; a file that grew since it was looked at does not
  // fit, and the writer streams it.
  const std::size_t capacity = e.reserved;
  e.data.resize(capacity);
  std::uint64_t produced = 0;
  const bool made = encodeEntry(e, stream, produced, [&](const std::uint8_t* data, std::size_t n) {
    if (n > capacity - produced) return false;
    if (n > 0) std::memcpy(e.data.data() + produced, data, n);
    produced += n;
    return true;
  });
  if (made) e.data.resize(static_cast<std::size_t>(produced));
}

// Feeds the walk's entries to the pool and writes them in the walk's order as
// they come back. Memory in flight stays within the pool's budget: a file too
// large for it is streamed by the writer on its own, after the ones before it.
class ParallelFeed {
 public:
  ParallelFeed(ArchiveWriter& writer, WorkPool& pool, FsPath spillFolder,
               const std::function<void(std::uint64_t bytes)>& fileAdded)
      : writer_(writer), pool_(pool), spillFolder_(std::move(spillFolder)), fileAdded_(fileAdded) {}
  ~ParallelFeed() { settle(); }

  // Opens and starts the largest files of the tree before the walk reaches
  // them, the costliest first, so that none of them is left to the end while
  // the other threads have nothing more to do.
  void startLargest(const FsPath& root) {
    struct Found {
      std::uint64_t cost, walked;
      Text name;
      bool hidden;
      UniqueFd in;
    };
    std::vector<Found> found;  // a heap, the cheapest on top, the latest walked of equal costs
    auto cheaper = [](const Found& a, const Found& b) {
      return a.cost != b.cost ? a.cost > b.cost : a.walked < b.walked;
    };
    std::uint64_t walked = 0;
    TreeWalk walk;
    walk.folder = [](const Text&) { return true; };
    walk.file = [&](const WalkedFile& f) {
      struct stat info {};
      if (::fstatat(f.folderFd, f.fsName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
        return true;
      const std::uint64_t cost = entryCost(static_cast<std::uint64_t>(info.st_size));
      if (static_cast<std::uint64_t>(info.st_size) < kStartEarlyFrom ||
          (found.size() == kStartEarly && cost <= found.front().cost))
        return true;
      UniqueFd in(::openat(f.folderFd, f.fsName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
      if (!in) return true;
      if (found.size() == kStartEarly) {
        std::pop_heap(found.begin(), found.end(), cheaper);
        found.pop_back();
      }
      found.push_back({cost, walked++, f.entryName, f.fsName.bytes()[0] == '.', std::move(in)});
      std::push_heap(found.begin(), found.end(), cheaper);
      return true;
    };
    (void)walkFolderTree(root, walk);  // a fault here shows again in the walk that writes
    std::sort_heap(found.begin(), found.end(), cheaper);
    for (Found& f : found) {
      auto entry = std::make_unique<MadeEntry>();
      if (!writer_.nameFits(f.name) || writer_.prepare(f.in.get(), f.name, f.hidden, entry->prepared) != Added::Yes)
        continue;
      entry->in = std::move(f.in);
      const std::uint64_t room = plannedRoom(*entry);
      if (!pool_.tryReserveSparing(room)) continue;  // it starts as the walk reaches it
      entry->reserved = room;
      MadeEntry* raw = entry.get();
      early_.emplace(f.name, std::move(entry));
      submit(raw);
    }
  }

  bool addFileAt(int folderFd, const FsPath& fsName, const Text& name, bool hidden) {
    if (!writer_.nameFits(name) || queued_ + writer_entries_ >= maxEntries) return false;
    if (auto started = early_.find(name); started != early_.end()) {
      std::unique_lock lock(mutex_);
      queue_.push_back(std::move(started->second));
      early_.erase(started);
      ++queued_;
      return writeReady(lock);
    }
    UniqueFd in(::openat(folderFd, fsName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!in) return errno == ENOENT || errno == ELOOP;
    auto entry = std::make_unique<MadeEntry>();
    Added prepared = writer_.prepare(in.get(), name, hidden, entry->prepared);
    if (prepared == Added::Skipped) return true;
    if (prepared == Added::Failed) return false;
    entry->in = std::move(in);
    std::uint64_t room = plannedRoom(*entry);
    MadeEntry* raw = entry.get();
    if (room <= pool_.budget()) {
      if (!pool_.tryReserve(room)) {
        bool reserved = false;
        pool_.waitUntil(group_, [&] {
          // What this archive holds is given back only as it is written.
          std::unique_lock lock(mutex_);
          if (!writeReady(lock)) return true;
          reserved = pool_.tryReserve(room);
          // Memory is taken by entries waiting behind a slow one: this one goes
          // to a file of its own rather than wait.
          if (!reserved && !raw->spillFolder && pool_.tryReserve(2 * bufferSize)) {
            raw->spillFolder = &spillFolder_;
            room = 2 * bufferSize;
            reserved = true;
          }
          return reserved;
        });
        if (!reserved) return false;
      }
      raw->reserved = room;
      {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(entry));
        ++queued_;
      }
      submit(raw);
    } else {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(entry));
      ++queued_;
    }
    std::unique_lock lock(mutex_);
    return writeReady(lock);
  }

  bool addFolder(const Text& name) {
    auto entry = std::make_unique<MadeEntry>();
    entry->folderName = name;
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(entry));
    ++queued_;
    return writeReady(lock);
  }

  // Writes everything still queued; false when anything failed.
  bool finish() {
    pool_.waitUntil(group_, [this] {
      std::unique_lock lock(mutex_);
      return !writeReady(lock) || queue_.empty();
    });
    settle();
    return !failed_;
  }

 private:
  static bool isReady(const MadeEntry& e) { return e.done || !e.submitted; }

  // Writes the entries at the head of the queue that are ready, with this
  // feed's lock held on entry and exit (released while writing).
  bool writeReady(std::unique_lock<std::mutex>& lock) {
    while (!failed_ && !queue_.empty() && isReady(*queue_.front())) {
      std::unique_ptr<MadeEntry> e = std::move(queue_.front());
      queue_.pop_front();
      --queued_;
      lock.unlock();
      bool ok = write(*e);
      const bool submitted = e->submitted;
      const std::uint64_t reserved = e->reserved;
      e.reset();  // the memory goes before the room is given back
      lock.lock();
      if (submitted) pool_.release(reserved);
      if (!ok) failed_ = true;
      else ++writer_entries_;
    }
    return !failed_;
  }

  bool write(MadeEntry& e) {
    if (!e.folderName.empty()) return writer_.addFolder(e.folderName);
    const std::uint64_t before = writer_.bytesRead();
    if (!writeFile(e)) return false;
    if (fileAdded_) fileAdded_(writer_.bytesRead() - before);
    return true;
  }

  bool writeFile(MadeEntry& e) {
    if (!e.submitted || e.tooLarge) {
      if (::lseek(e.in.get(), 0, SEEK_SET) != 0) return false;
      return writer_.writeStreamed(e.in.get(), e.prepared) == Added::Yes;
    }
    if (!e.ok) return false;
    if (e.spill) return writer_.writeSpilled(e.prepared, e.crc, e.size, e.spill.get(), e.spilled) == Added::Yes;
    return writer_.writeMade(e.prepared, e.crc, e.size, e.data) == Added::Yes;
  }

  // Waits for every task still running, which refer to the queue, and gives their room back.
  void settle() {
    pool_.wait(group_);
    std::lock_guard lock(mutex_);
    for (auto& e : queue_)
      if (e->submitted) pool_.release(e->reserved);
    // Started early, then gone from the tree before the walk came to it.
    for (auto& [name, e] : early_) pool_.release(e->reserved);
    queue_.clear();
    early_.clear();
    queued_ = 0;
  }

  // The order to start a file in. The writer waits on the walk's order, so a
  // file started late holds back every entry behind it: files of like size,
  // within a power of two, keep that order, and only those larger by more go
  // first. A stored one is cheaper to make, but waited on all the same.
  static std::uint64_t entryCost(std::uint64_t size) {
    return size < kStartEarlyFrom ? 0 : std::bit_floor(size);
  }

  // Where the entry's data goes and the memory it holds meanwhile.
  std::uint64_t plannedRoom(MadeEntry& e) {
    const std::uint64_t size = e.prepared.statSize;
    // Deflate may add a little to data that does not shrink.
    std::uint64_t room = size + (size >> 10) + 1024;
    // A large file is made into a file of its own, so that it holds no memory
    // while it waits its turn, and the entries behind it keep flowing.
    if (room > kSpillFrom) {
      e.spillFolder = &spillFolder_;
      room = 2 * bufferSize;
    }
    // From a megabyte a file may be deflated on every thread, with the
    // more memory that takes, as its task judges when it starts.
    if (e.prepared.record.method == methodDeflated && size >= kSpreadFrom && workThreads() > 1 &&
        kSpreadRoom <= pool_.budget() / 2) {
      e.helpers = &pool_;
      e.spreadSpill = &spillFolder_;
      e.spreadRoom = std::min(kSpreadRoom, 2 * size + (1u << 20));
    }
    return room;
  }

  void submit(MadeEntry* raw) {
    raw->submitted = true;
    pool_.submit(
        group_,
        [raw, this] {
          makeEntry(*raw);
          std::lock_guard done(mutex_);
          // Data made into a file of its own holds no memory while it waits.
          if (raw->spill) {
            pool_.giveBack(raw->reserved);
            raw->reserved = 0;
          }
          raw->done = true;
          return true;
        },
        entryCost(raw->prepared.statSize));
  }

  static constexpr std::uint64_t kSpillFrom = 4u << 20;
  // From here the one sample of 64 KiB is at most about 6 % of the file, all a
  // file that is not worth spreading costs over one thread; spreading itself
  // costs about a tenth more work.
  static constexpr std::uint64_t kSpreadFrom = 1u << 20;
  static constexpr std::uint64_t kSpreadRoom = 32u << 20;
  static constexpr std::uint64_t kStartEarlyFrom = 1u << 20;
  // Files started before the walk reaches them, each holding an open file.
  static constexpr std::size_t kStartEarly = 32;

  ArchiveWriter& writer_;
  WorkPool& pool_;
  WorkGroup group_;  // the entries being made
  const FsPath spillFolder_;
  const std::function<void(std::uint64_t bytes)>& fileAdded_;
  std::mutex mutex_;  // guards the queue and what the tasks set in its entries
  std::deque<std::unique_ptr<MadeEntry>> queue_;
  std::map<Text, std::unique_ptr<MadeEntry>> early_;  // by entry name, until the walk comes to them
  std::size_t queued_ = 0, writer_entries_ = 0;
  bool failed_ = false;
};

bool sameFile(const FsPath& a, const FsPath& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Writes the archive under a temporary name beside the target and puts it in
// place only once it is complete (and on disk, when it replaces one), so that an earlier archive stays
// whole whatever stops the work. A read-only archive is never replaced.
int writeArchive(const FsPath& archive, const std::function<bool(ArchiveWriter&)>& fill) {
  const FsPath target = replacementTarget(archive);
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && (!S_ISREG(existing.st_mode) || !userMayWrite(target, existing))) return zipFailure;
  Replacement replacement;
  if (!beginReplacement(target, exists ? &existing : nullptr, replacement)) return zipFailure;
  bool ok;
  {
    ArchiveWriter writer;
    writer.start(replacement.fd.get(), exists ? &existing : nullptr);
    ok = fill(writer);
    ok = writer.finish() && ok;
  }
  if (!ok) {
    abandonReplacement(replacement);
    return zipFailure;
  }
  // The flush keeps an earlier archive whole through a crash. A new one has
  // nothing to keep, and most are work files read once and deleted: forcing
  // those onto the disk would cost more than the whole packing otherwise does.
  return commitReplacement(replacement, exists) ? zipSuccess : zipFailure;
}

// The walk, stopped as failed before any entry once the caller asks.
TreeWalk stoppable(TreeWalk walk, const std::function<bool()>& cancelRequested) {
  if (!cancelRequested) return walk;
  return {[file = std::move(walk.file), &cancelRequested](const WalkedFile& f) { return !cancelRequested() && file(f); },
          [folder = std::move(walk.folder), &cancelRequested](const Text& name) {
            return !cancelRequested() && folder(name);
          }};
}

}  // namespace

int compressPath(const Text& source, const Text& archive) { return compressPath(source, archive, {}); }

int compressPath(const Text& source, const Text& archive, const std::function<void(std::uint64_t bytes)>& fileAdded) {
  const FsPath sourcePath = toFsPath(source);
  const FsPath archivePath = toFsPath(archive);
  const unsigned threads = workThreads();
  if (threads <= 1) return compressPathOn(sourcePath, archivePath, nullptr, fileAdded);
  WorkPool pool(threads);
  return compressPathOn(sourcePath, archivePath, &pool, fileAdded);
}

int compressPathOn(const FsPath& sourcePath, const FsPath& archivePath, WorkPool* pool,
                   const std::function<void(std::uint64_t bytes)>& fileAdded,
                   const std::function<bool()>& cancelRequested) {
  if (sourcePath.empty() || archivePath.empty()) return zipBadArgument;
  const EntryKind kind = entryKind(sourcePath);
  if (kind != EntryKind::Folder && kind != EntryKind::File) return zipBadArgument;

  if (kind == EntryKind::Folder) {
    return writeArchive(archivePath, [&](ArchiveWriter& writer) {
      TreeWalk walk;
      if (!pool) {
        walk.file = [&writer, &fileAdded](const WalkedFile& f) {
          const std::uint64_t before = writer.bytesRead();
          const Added added = writer.addFileAt(f.folderFd, f.fsName, f.entryName, f.fsName.bytes()[0] == '.');
          if (added == Added::Yes && fileAdded) fileAdded(writer.bytesRead() - before);
          return added != Added::Failed;
        };
        walk.folder = [&writer](const Text& name) { return writer.addFolder(name); };
        return walkFolderTree(sourcePath, stoppable(std::move(walk), cancelRequested));
      }
      ParallelFeed feed(writer, *pool, replacementTarget(archivePath).parentFolder(), fileAdded);
      walk.file = [&feed](const WalkedFile& f) {
        return feed.addFileAt(f.folderFd, f.fsName, f.entryName, f.fsName.bytes()[0] == '.');
      };
      walk.folder = [&feed](const Text& name) { return feed.addFolder(name); };
      feed.startLargest(sourcePath);
      const bool walked = walkFolderTree(sourcePath, stoppable(std::move(walk), cancelRequested));
      return feed.finish() && walked;
    });
  }

  // The archive would take the place of the very file it is meant to hold.
  if (sameFile(sourcePath, archivePath)) return zipFailure;
  const Text name = fromFsName(sourcePath.name());
  return writeArchive(archivePath, [&](ArchiveWriter& writer) {
    const bool added = writer.addFileAt(AT_FDCWD, sourcePath, name, !name.empty() && name[0] == '.') == Added::Yes;
    if (added && fileAdded) fileAdded(writer.bytesRead());
    return added;
  });
}

}  // namespace quillora
