#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/file_buffer.h"
#include "platform/posix/durable_write.h"
#include "platform/posix/file_io_hooks.h"

namespace mirut::platform {

namespace posix {
FileIoHooks& SaveFileIo() {
  static FileIoHooks hooks{::read, ::fsync, ::close, ::fchmod};
  return hooks;
}
}  // namespace posix

namespace {

using posix::LockAlone;
using posix::SaveFileIo;

// Closes on every early return; the one close whose result matters is made by Close().
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) SaveFileIo().close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return SaveFileIo().close(fd) == 0;
  }

 private:
  int fd_;
};

// Only regular files are opened at all: a device may act on being opened. O_NONBLOCK keeps a
// FIFO swapped in between the look and the open from hanging the window; for plain files it
// changes nothing. The open file is looked at once more before it is used.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

bool NamesRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool PWriteAll(int fd, const unsigned char* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // no progress and no error: a full device rather than a spin
      errno = ENOSPC;
      return false;
    }
    data += n;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool PReadAll(int fd, unsigned char* data, std::size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    data += n;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// --- Whether a new file can stand in for the save -------------------------------------------

// The names of fd's extended attributes; empty where the file system has none. nullopt when
// they cannot be read.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
  std::vector<char> list(1024);  // enough for nearly every file: one call
  for (;;) {
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0 && errno == ENOTSUP) return std::vector<std::string>{};
    if (got < 0 && errno == ERANGE) {
      const ssize_t need = ::flistxattr(fd, nullptr, 0);
      if (need < 0) return std::nullopt;
      list.resize(static_cast<std::size_t>(need) + 1);
      continue;
    }
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (ssize_t i = 0; i < got;) {
      const std::string name(list.data() + i);
      i += static_cast<ssize_t>(name.size()) + 1;
      if (!name.empty()) names.push_back(name);
    }
    return names;
  }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
  for (;;) {
    const ssize_t need = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (need < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(need), '\0');
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0 && errno == ERANGE) continue;
    if (got < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(got));
    return value;
  }
}

// Gives the new file the save's extended attributes (user attributes, ACLs, security labels)
// and takes off any it got that the save lacks (an inherited default ACL). False when one of
// them cannot be given or taken: the new file would not be what the save was.
bool CopyAttributes(int from, int to) {
  const auto wanted = AttributeNames(from);
  const auto present = AttributeNames(to);
  if (!wanted || !present) return false;
  for (const std::string& name : *wanted) {
    const auto value = AttributeValue(from, name);
    if (!value) return false;
    if (AttributeValue(to, name) == value) continue;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
  }
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) != wanted->end()) continue;
    if (::fremovexattr(to, name.c_str()) != 0) return false;
  }
  return true;
}

// The save's owner, group and mode for the new file. Only root may give a file away, and a
// user may give it only a group of their own; the set-group-ID bit is dropped in silence for
// a group the user is not in, hence the look at the result.
bool GiveOwnerAndMode(int fd, const struct stat& save) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return false;
  if ((now.st_uid != save.st_uid || now.st_gid != save.st_gid) && ::fchown(fd, save.st_uid, save.st_gid) != 0) {
    return false;
  }
  const mode_t mode = save.st_mode & 07777;
  return SaveFileIo().fchmod(fd, mode) == 0 && ::fstat(fd, &now) == 0 && (now.st_mode & 07777) == mode;
}

// --- Keeping the bytes being replaced -------------------------------------------------------

enum class Kept { kNone, kLinked, kCopied };

// Copies the save's bytes, read through the held descriptor, into a new file at keep: written
// beside it, flushed, and only then given its name, so that no half copy ever bears it.
bool CopyOldBytes(int save, const struct stat& st, const std::string& keep) {
  std::string name;
  const int raw = posix::CreateLockedTemp(posix::ParentDir(keep), name);
  if (raw < 0) return false;
  Descriptor tmp(raw);
  bool ok = ::fchmod(tmp.get(), 0600) == 0;
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<unsigned char> buffer(kChunk);
  for (off_t at = 0; ok && at < st.st_size;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(kChunk), st.st_size - at));
    ok = PReadAll(save, buffer.data(), n, at) && posix::WriteAll(tmp.get(), buffer.data(), n);
    at += static_cast<off_t>(n);
  }
  ok = ok && SaveFileIo().fsync(tmp.get()) == 0;
  ok = tmp.Close() && ok;
  // A link, not a rename: an existing file of that name is never replaced.
  ok = ok && ::link(name.c_str(), keep.c_str()) == 0;
  ::unlink(name.c_str());
  if (ok) posix::SyncParentDir(keep);
  return ok;
}

// Gives the save, about to be replaced, the second name keep, where the old file then lives on
// with exactly the old bytes and nothing to copy; where the file system allows no second name
// there (another file system, a limit on links), a copy.
Kept KeepOld(int save, const struct stat& st, const std::string& target, const std::string& keep) {
  struct stat linked {};
  if (::link(target.c_str(), keep.c_str()) == 0) {
    // The name could have come to stand for another file since it was opened.
    if (::lstat(keep.c_str(), &linked) == 0 && SameFile(linked, st)) return Kept::kLinked;
    ::unlink(keep.c_str());
    return Kept::kNone;
  }
  return CopyOldBytes(save, st, keep) ? Kept::kCopied : Kept::kNone;
}

// Writes the image into a new file beside the save and renames it over the save, so that a
// write that fails (a full disk, an I/O error) leaves the save exactly as it was. nullopt when
// the new file could not be what the save was (owner, mode, attributes), could not be made at
// all, or the rename was refused (a sticky folder): then only an in-place write can do.
std::optional<FileStatus> ReplaceByRename(int save, const struct stat& st, const std::string& target,
                                          const unsigned char* data, std::size_t size,
                                          const std::string& keepOldAt) {
  std::string name;
  const int raw = posix::CreateLockedTemp(posix::ParentDir(target), name);
  if (raw < 0) return std::nullopt;
  Descriptor tmp(raw);
  // Removed while still open, so that the lock covers it until it is gone.
  auto drop = [&] { ::unlink(name.c_str()); };
  if (!GiveOwnerAndMode(tmp.get(), st) || !CopyAttributes(save, tmp.get())) {
    drop();
    return std::nullopt;
  }
  if (!posix::WriteAll(tmp.get(), data, size) || SaveFileIo().fsync(tmp.get()) != 0) {
    drop();
    return FileStatus::kWriteError;
  }
  if (!tmp.Close()) {
    ::unlink(name.c_str());
    return FileStatus::kWriteError;
  }
  const Kept kept = keepOldAt.empty() ? Kept::kNone : KeepOld(save, st, target, keepOldAt);
  if (::rename(name.c_str(), target.c_str()) != 0) {
    ::unlink(name.c_str());
    // A second name of a save that stays would take the next write in place, over the copy.
    if (kept == Kept::kLinked) ::unlink(keepOldAt.c_str());
    return std::nullopt;
  }
  // The rename is the commit point: the new save is whole on the disk under its name. A folder
  // that cannot be flushed leaves the entry to the file system, which writes it soon. The
  // history's folder is flushed after the save's, whose flush has mostly done its work already.
  posix::SyncParentDir(target);
  if (kept == Kept::kLinked) posix::SyncParentDir(keepOldAt);
  return FileStatus::kOk;
}

// --- Writing in place ---------------------------------------------------------------------

// True when copy is a file of its own (not the save under another name) that holds exactly the
// save's bytes, flushed to the disk.
bool HoldsTheSameBytes(int save, const struct stat& st, const std::string& copy) {
  if (!NamesRegularFile(copy)) return false;
  Descriptor fd(::open(copy.c_str(), O_RDONLY | kOpenFlags));
  struct stat cst {};
  if (fd.get() < 0 || ::fstat(fd.get(), &cst) != 0 || !S_ISREG(cst.st_mode) || SameFile(cst, st) ||
      cst.st_size != st.st_size) {
    return false;
  }
  constexpr std::size_t kChunk = 64 * 1024;
  std::vector<unsigned char> a(kChunk), b(kChunk);
  for (off_t at = 0; at < st.st_size;) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(kChunk), st.st_size - at));
    if (!PReadAll(save, a.data(), n, at) || !PReadAll(fd.get(), b.data(), n, at) ||
        std::memcmp(a.data(), b.data(), n) != 0) {
      return false;
    }
    at += static_cast<off_t>(n);
  }
  if (SaveFileIo().fsync(fd.get()) != 0) return false;
  posix::SyncParentDir(copy);  // its maker flushed its entry; this only makes sure
  return true;
}

bool CoveredByACopy(int save, const struct stat& st, const std::vector<std::string>& copies) {
  return std::any_of(copies.begin(), copies.end(),
                     [&](const std::string& copy) { return HoldsTheSameBytes(save, st, copy); });
}

// Makes room for size bytes before a byte of the save changes, so that a full disk, a quota or
// a file-size limit is found while the save is still whole. Where the file system cannot
// reserve, the part beyond the old end is written first, which changes nothing that was there.
bool Reserve(int fd, off_t old, const unsigned char* data, std::size_t size) {
  if (size == 0) return true;
  int r;
  do {
    r = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
  } while (r == EINTR);
  if (r == 0) return true;
  if (r == EOPNOTSUPP || r == EINVAL || r == ENOSYS) {
    if (static_cast<off_t>(size) <= old) return true;
    const auto keep = static_cast<std::size_t>(old);
    if (PWriteAll(fd, data + keep, size - keep, old)) return true;
    r = errno;
  }
  struct stat now {};
  if (::fstat(fd, &now) == 0 && now.st_size != old && ::ftruncate(fd, old) != 0) {
    // The old bytes are untouched either way; only the length may stay longer.
  }
  errno = r;
  return false;
}

FileStatus WriteInPlace(Descriptor& fd, off_t old, const unsigned char* data, std::size_t size) {
  if (!Reserve(fd.get(), old, data, size)) return FileStatus::kWriteError;
  if (!PWriteAll(fd.get(), data, size, 0)) return FileStatus::kWriteError;
  if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) return FileStatus::kWriteError;
  if (SaveFileIo().fsync(fd.get()) != 0) return FileStatus::kWriteError;
  if (!fd.Close()) return FileStatus::kWriteError;
  return FileStatus::kOk;
}

// The file a name stands for: a link stays a link, and its target gets the new content. Only
// the last piece matters for where the new file goes, so a name that is no link is taken as is.
std::string Resolved(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

}  // namespace

FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  if (!NamesRegularFile(path)) return FileStatus::kCannotOpen;
  Descriptor fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
  if (fd.get() < 0) return FileStatus::kCannotOpen;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::kCannotOpen;
  if (!LockAlone(fd.get())) return FileStatus::kCannotOpen;

  std::vector<unsigned char> image;
  if (!SizeForFile(image, static_cast<unsigned long long>(st.st_size))) return FileStatus::kNoMemory;

  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = SaveFileIo().read(fd.get(), image.data() + got, image.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FileStatus::kReadError;
    }
    if (n == 0) return FileStatus::kReadError;  // the file ended before its length
    got += static_cast<std::size_t>(n);
  }
  fd.Close();  // the bytes are in memory; a failing close of a read cannot take them away
  out.swap(image);
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size,
                          const std::vector<std::string>& copiesOfOld, const std::string& keepOldAt) {
  struct stat pre {};
  if (::stat(path.c_str(), &pre) == 0 && !S_ISREG(pre.st_mode)) return FileStatus::kCannotCreate;

  // Opened without O_TRUNC: nothing may be changed before the lock says the file is ours.
  bool created = false;
  int raw = ::open(path.c_str(), O_RDWR | kOpenFlags);
  if (raw < 0 && errno == ENOENT) {
    raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
    created = raw >= 0;
    if (raw < 0 && errno == EEXIST) raw = ::open(path.c_str(), O_RDWR | kOpenFlags);
  }
  Descriptor fd(raw);
  if (fd.get() < 0) return FileStatus::kCannotCreate;
  const std::string target = Resolved(path);
  auto unmake = [&] {
    if (created) ::unlink(target.c_str());
  };
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !LockAlone(fd.get())) {
    unmake();
    return FileStatus::kCannotCreate;
  }
  posix::RemoveStaleTemps(posix::ParentDir(target));

  // A second name would keep the old bytes after a rename; it is written where it is.
  if (st.st_nlink == 1) {
    // The lock on the save is held until the new content has taken its place.
    if (const auto replaced = ReplaceByRename(fd.get(), st, target, data, size, keepOldAt)) {
      if (*replaced != FileStatus::kOk) unmake();
      return *replaced;
    }
  }

  // In place, the old bytes are gone once the first new one is written: only with a copy of
  // them on the disk. A file just made by this call holds nothing yet.
  std::vector<std::string> covers = copiesOfOld;
  if (!created && !keepOldAt.empty() && CopyOldBytes(fd.get(), st, keepOldAt)) covers.push_back(keepOldAt);
  if (!created && !CoveredByACopy(fd.get(), st, covers)) return FileStatus::kCannotCreate;
  const FileStatus status = WriteInPlace(fd, st.st_size, data, size);
  if (status != FileStatus::kOk) {
    unmake();
    return status;
  }
  // A new name must survive a crash as well as the bytes behind it. A folder that may be
  // written but not read cannot be flushed by us; its entry then rests with the file system.
  if (created) posix::SyncParentDir(target);
  return FileStatus::kOk;
}

SaveWriteResult WriteSaveFile(const std::string& path, const unsigned char* data, std::size_t size,
                              const SaveWriteGuard& guard) {
  SaveWriteResult result;
  const bool existed = IsRegularFile(path);
  // Until the write checks what it replaced itself, what stands there is looked at just before.
  if (existed && guard.mayReplace) {
    std::vector<unsigned char> now;
    if (ReadWholeFile(path, now) == FileStatus::kOk && !guard.mayReplace(now.data(), now.size())) {
      const std::string copy = guard.copyName ? guard.copyName() : "";
      if (!copy.empty() && WriteWholeFile(copy, now.data(), now.size()) == FileStatus::kOk) {
        result.kept.push_back({copy, false});
      } else {
        result.keepFailed = true;
      }
      result.status = FileStatus::kChangedOnDisk;
      return result;
    }
  }
  const std::string keep = existed && guard.keepReplaced && guard.copyName ? guard.copyName() : "";
  result.status = WriteWholeFile(path, data, size, guard.copiesOfOld, keep);
  if (!keep.empty()) {
    if (IsRegularFile(keep)) {
      result.kept.push_back({keep, true});
    } else {
      result.keepFailed = true;
    }
  } else if (existed && guard.keepReplaced && guard.copyName) {
    result.keepFailed = true;
  }
  return result;
}

bool IsRegularFile(const std::string& path) { return NamesRegularFile(path); }

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace mirut::platform
