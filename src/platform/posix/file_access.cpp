#include "platform/file_access.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
int DefaultRenameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

FileIoHooks& SaveFileIo() {
  static FileIoHooks hooks{::read, ::fsync, ::close, ::fchmod, ::pwrite, DefaultRenameAt2, ::link, {}};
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
    const ssize_t n = SaveFileIo().pwrite(fd, data, size, at);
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

// --- Keeping bytes in the history ------------------------------------------------------------

using Bytes = std::vector<unsigned char>;

// A new file in folder for content that gets a name only once it is whole: unnamed where the
// system can, else named and held. name is "" while it has none.
struct NewFile {
  int fd = -1;
  std::string name;
  std::string owner;
};

// owner: the file the new one stands in for, whose key its temporary name carries.
NewFile MakeNewFile(const std::string& folder, const std::string& owner) {
  NewFile f;
  f.owner = owner;
  f.fd = posix::CreateUnnamedTemp(folder);
  if (f.fd < 0) f.fd = posix::CreateLockedTemp(folder, f.name, owner);
  return f;
}

bool GiveName(NewFile& f, const std::string& folder) {
  return !f.name.empty() || posix::NameUnnamedTemp(f.fd, folder, f.name, f.owner);
}

// Reads the regular file at name whole into out. kCannotOpen when it is gone or no regular file.
FileStatus ReadNamed(const std::string& name, Bytes& out) {
  Descriptor fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileStatus::kCannotOpen;
  Bytes bytes;
  if (!SizeForFile(bytes, static_cast<unsigned long long>(st.st_size))) return FileStatus::kNoMemory;
  if (!PReadAll(fd.get(), bytes.data(), bytes.size(), 0)) return FileStatus::kReadError;
  out.swap(bytes);
  return FileStatus::kOk;
}

// Writes bytes durably into a new file at keep, never over a file of that name: whole and
// flushed before it has the name, and the folder flushed after.
bool CopyBytesTo(const Bytes& bytes, const std::string& keep) {
  const std::string folder = posix::ParentDir(keep);
  NewFile f = MakeNewFile(folder, keep);
  if (f.fd < 0) return false;
  Descriptor tmp(f.fd);
  bool ok = ::fchmod(tmp.get(), 0600) == 0 && posix::WriteAll(tmp.get(), bytes.data(), bytes.size()) &&
            SaveFileIo().fsync(tmp.get()) == 0;
  ok = ok && GiveName(f, folder) && posix::RenameNoReplace(f.name, keep);
  if (!ok && !f.name.empty()) ::unlink(f.name.c_str());
  if (ok) posix::SyncParentDir(keep);
  return ok;  // the lock ends with the descriptor, after the name is settled
}

// Keeps bytes under a fresh name of the history. from, when given, is a temporary name that
// holds exactly them: moved there it costs no copy; where it cannot move (another file system,
// no second name), a copy of bytes.
void Keep(SaveWriteResult& result, const SaveWriteGuard& guard, const Bytes& bytes, bool replaced,
          const std::string& from = "") {
  const std::string keep = guard.copyName ? guard.copyName() : "";
  bool ok = false;
  if (!keep.empty()) {
    // Stale temporary files of an earlier write killed while copying there go first.
    posix::RemoveStaleTemps(posix::ParentDir(keep));
    bool taken = false;
    if (!from.empty()) {
      ok = posix::RenameNoReplace(from, keep);
      taken = !ok && errno == EEXIST;
      if (ok) posix::SyncParentDir(keep);
    }
    if (!ok && !taken) ok = CopyBytesTo(bytes, keep);
  }
  if (ok) {
    result.kept.push_back({keep, replaced});
  } else {
    result.keepFailed = true;
  }
}

bool Accepts(const SaveWriteGuard& guard, const Bytes& bytes) {
  return !guard.mayReplace || guard.mayReplace(bytes.data(), bytes.size());
}

void Pause(posix::WritePause at, const std::string& target) {
  if (SaveFileIo().pause) SaveFileIo().pause(at, target);
}

// What a write reports when what it replaced could not be read to be looked at: put back, the
// save was not written.
FileStatus NotLookedAt(FileStatus read) { return read == FileStatus::kNoMemory ? read : FileStatus::kWriteError; }

bool ExchangeUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int Exchange(const std::string& a, const std::string& b) {
  return SaveFileIo().renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
}

bool HoldsExactly(int fd, const unsigned char* data, std::size_t size) {
  struct stat ours {};
  if (::fstat(fd, &ours) != 0 || ours.st_size != static_cast<off_t>(size)) return false;
  if (size == 0) return true;  // an empty image has no bytes to compare (and may have no buffer)
  Bytes now(size);
  return PReadAll(fd, now.data(), size, 0) && std::memcmp(now.data(), data, size) == 0;
}

// True while the new file is what stands at target and holds exactly what was written: the game
// may have renamed its save over it, or written into it, once it stood there.
bool StillOurs(int fd, const std::string& target, const unsigned char* data, std::size_t size) {
  struct stat ours {}, named {};
  return ::fstat(fd, &ours) == 0 && ::lstat(target.c_str(), &named) == 0 && SameFile(ours, named) &&
         HoldsExactly(fd, data, size);
}

// The old file, moved to a temporary name, is checked there; accepted, it goes to the history
// (or away) and the write has succeeded unless the game saved in the moment after.
void Accepted(SaveWriteResult& result, const SaveWriteGuard& guard, const Bytes& old, const std::string& at) {
  if (guard.keepReplaced && guard.copyName) Keep(result, guard, old, true, at);
  ::unlink(at.c_str());  // gone already where it moved to the history
}

// Where the file system cannot exchange two names: the save is moved aside to a temporary name,
// checked there, and the new file (or, refused, the save) put in with no replacing, so that a
// game save landing at the empty name meanwhile stands. What is left: the moment in which the
// name is empty, and a file system without any no-replace rename, where RenameNoReplace looks.
// False when the save cannot be moved (a sticky folder): nothing changed, only in place can do.
bool ReplaceByMovingAside(int newFd, const std::string& newName, const std::string& target, const unsigned char* data,
                          std::size_t size, const SaveWriteGuard& guard, SaveWriteResult& result) {
  const std::string folder = posix::ParentDir(target);
  const std::string aside = posix::NewTempPath(folder, target);
  if (::rename(target.c_str(), aside.c_str()) != 0) {
    ::unlink(newName.c_str());
    return false;
  }
  Pause(posix::WritePause::kAfterExchange, target);
  Bytes old;
  const FileStatus read = ReadNamed(aside, old);
  if (read == FileStatus::kOk && Accepts(guard, old)) {
    const bool placed = posix::RenameNoReplace(newName, target);
    if (!placed) ::unlink(newName.c_str());
    Accepted(result, guard, old, aside);
    result.folderFlushed = posix::SyncParentDir(target);
    result.status = placed && StillOurs(newFd, target, data, size) ? FileStatus::kOk : FileStatus::kChangedOnDisk;
    return true;
  }
  if (read == FileStatus::kOk) Keep(result, guard, old, false);
  const bool back = posix::RenameNoReplace(aside, target);
  if (back) Pause(posix::WritePause::kAfterSwapBack, target);
  // Not back: a game save took the empty name and stands; the refused bytes are kept, or, not
  // even read, stay under their temporary name for a person to find.
  if (!back && read == FileStatus::kOk && !result.keepFailed) ::unlink(aside.c_str());
  ::unlink(newName.c_str());
  result.folderFlushed = posix::SyncParentDir(target);
  result.status = read == FileStatus::kOk ? FileStatus::kChangedOnDisk : NotLookedAt(read);
  return true;
}

// After a refusal, the names are exchanged back, but only while the new file stands at the path:
// a game save that has replaced it since stands. What the exchange back brings under the
// temporary name is kept unless it is exactly the new file: a game save that landed between the
// look and the exchange back, or the bytes of a game that wrote into the new file meanwhile.
struct SwappedBack {
  bool done = false;
  bool laterUnkept = false;  // such bytes came back, and no copy of them could be made
};

SwappedBack SwapBack(int newFd, const std::string& tempName, const std::string& target, const unsigned char* data,
                     std::size_t size, const SaveWriteGuard& guard, SaveWriteResult& result) {
  SwappedBack back;
  struct stat ours {}, named {};
  ::fstat(newFd, &ours);
  if (::lstat(target.c_str(), &named) != 0 || !SameFile(named, ours) || Exchange(tempName, target) != 0) return back;
  back.done = true;
  Pause(posix::WritePause::kAfterSwapBack, target);
  const bool replacedOurs = ::lstat(tempName.c_str(), &named) == 0 && !SameFile(named, ours);
  if (!replacedOurs && HoldsExactly(newFd, data, size)) return back;
  const std::size_t before = result.kept.size();
  // The file itself goes to the history, not a copy of what it held when read: a game that is
  // still writing into it through a descriptor of its own finishes its save there.
  Bytes later;
  if (ReadNamed(tempName, later) == FileStatus::kOk) Keep(result, guard, later, false, tempName);
  back.laterUnkept = result.kept.size() == before;
  return back;
}

// Writes the image into a new file beside the save and exchanges the two names, so that a
// write that fails (a full disk, an I/O error) leaves the save exactly as it was, and what stood
// at the path at the exchange can be looked at under the temporary name: accepted, it goes to the
// history; refused (the game saved since), it is exchanged back and kept. False when the new
// file could not be what the save was (owner, mode, attributes), could not be made at all, or
// the exchange was refused (a sticky folder): then only an in-place write can do.
bool ReplaceByExchange(int save, const struct stat& st, const std::string& target, const unsigned char* data,
                       std::size_t size, const SaveWriteGuard& guard, SaveWriteResult& result) {
  const std::string folder = posix::ParentDir(target);
  NewFile f = MakeNewFile(folder, target);
  if (f.fd < 0) return false;
  // Held open, and so locked, until its name is gone: another write's clean-up leaves it.
  Descriptor tmp(f.fd);
  auto drop = [&] {
    if (!f.name.empty()) ::unlink(f.name.c_str());
  };
  if (!GiveOwnerAndMode(tmp.get(), st) || !CopyAttributes(save, tmp.get())) {
    drop();
    return false;
  }
  if (!posix::WriteAll(tmp.get(), data, size) || SaveFileIo().fsync(tmp.get()) != 0) {
    drop();
    result.status = FileStatus::kWriteError;
    return true;
  }
  if (!GiveName(f, folder)) return false;
  Pause(posix::WritePause::kBeforeExchange, target);
  if (Exchange(f.name, target) != 0) {
    if (ExchangeUnsupported(errno)) return ReplaceByMovingAside(tmp.get(), f.name, target, data, size, guard, result);
    drop();
    return false;
  }
  Pause(posix::WritePause::kAfterExchange, target);
  Bytes old;
  const FileStatus read = ReadNamed(f.name, old);
  if (read == FileStatus::kOk && Accepts(guard, old)) {
    Accepted(result, guard, old, f.name);
    result.folderFlushed = posix::SyncParentDir(target);
    result.status = StillOurs(tmp.get(), target, data, size) ? FileStatus::kOk : FileStatus::kChangedOnDisk;
    return true;
  }
  if (read == FileStatus::kOk) Keep(result, guard, old, false);
  const SwappedBack back = SwapBack(tmp.get(), f.name, target, data, size, guard, result);
  // The temporary name holds the new file (swapped back) or the refused bytes; those it keeps
  // when no copy of them could be made, for a person to find.
  const bool unkept = back.done ? back.laterUnkept : read != FileStatus::kOk || result.keepFailed;
  if (!unkept) drop();
  result.folderFlushed = posix::SyncParentDir(target);
  result.status = read == FileStatus::kOk ? FileStatus::kChangedOnDisk : NotLookedAt(read);
  return true;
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

// Puts the old bytes back after an in-place write failed part of the way.
bool WriteBack(int fd, const Bytes& old) {
  return PWriteAll(fd, old.data(), old.size(), 0) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 &&
         SaveFileIo().fsync(fd) == 0;
}

// The first of copies that is a file of its own holding exactly the save's bytes; "" for none.
std::string CoveringCopy(int save, const struct stat& st, const std::vector<std::string>& copies) {
  for (const std::string& copy : copies) {
    if (HoldsTheSameBytes(save, st, copy)) return copy;
  }
  return "";
}

// In place, the old bytes are gone once the first new one is written: only with a copy of them
// on the disk, and put back from memory when the write fails part of the way.
void WriteInPlaceCovered(Descriptor& fd, const struct stat& st, const unsigned char* data, std::size_t size,
                         const SaveWriteGuard& guard, SaveWriteResult& result) {
  Bytes old;
  if (!SizeForFile(old, static_cast<unsigned long long>(st.st_size))) {
    result.status = FileStatus::kNoMemory;
    return;
  }
  if (!PReadAll(fd.get(), old.data(), old.size(), 0)) {
    result.status = FileStatus::kReadError;
    return;
  }
  if (!Accepts(guard, old)) {
    Keep(result, guard, old, false);
    result.status = FileStatus::kChangedOnDisk;
    return;
  }
  std::vector<std::string> covers = guard.copiesOfOld;
  if (guard.keepReplaced && guard.copyName) {
    const std::size_t before = result.kept.size();
    Keep(result, guard, old, true);
    if (result.kept.size() > before) covers.push_back(result.kept.back().path);
  }
  const std::string cover = CoveringCopy(fd.get(), st, covers);
  if (cover.empty()) {
    result.status = FileStatus::kCannotCreate;
    return;
  }
  if (!Reserve(fd.get(), st.st_size, data, size)) {
    result.status = FileStatus::kWriteError;  // nothing of the old bytes changed
    return;
  }
  if (!PWriteAll(fd.get(), data, size, 0) || ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0 ||
      SaveFileIo().fsync(fd.get()) != 0) {
    if (!WriteBack(fd.get(), old)) result.oldBytesAt = cover;
    result.status = FileStatus::kWriteError;
    return;
  }
  // Flushed: a close that fails cannot take the bytes back, but it says the disk may not hold them.
  if (!fd.Close()) {
    result.oldBytesAt = cover;
    result.status = FileStatus::kWriteError;
    return;
  }
  result.status = FileStatus::kOk;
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

SaveWriteResult WriteSaveFile(const std::string& path, const unsigned char* data, std::size_t size,
                              const SaveWriteGuard& guard) {
  SaveWriteResult result;
  result.status = FileStatus::kCannotCreate;
  struct stat pre {};
  if (::stat(path.c_str(), &pre) == 0 && !S_ISREG(pre.st_mode)) return result;

  // Opened without O_TRUNC: nothing may be changed before the lock says the file is ours.
  bool created = false;
  int raw = ::open(path.c_str(), O_RDWR | kOpenFlags);
  if (raw < 0 && errno == ENOENT) {
    raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
    created = raw >= 0;
    if (raw < 0 && errno == EEXIST) raw = ::open(path.c_str(), O_RDWR | kOpenFlags);
  }
  Descriptor fd(raw);
  if (fd.get() < 0) return result;
  const std::string target = Resolved(path);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !LockAlone(fd.get())) {
    if (created) ::unlink(target.c_str());
    return result;
  }
  posix::RemoveStaleTemps(posix::ParentDir(target), target);

  if (created) {
    // A file just made by this call holds nothing yet: nothing to check, keep or cover.
    const bool ok = Reserve(fd.get(), 0, data, size) && PWriteAll(fd.get(), data, size, 0) &&
                    SaveFileIo().fsync(fd.get()) == 0 && fd.Close();
    if (!ok) {
      ::unlink(target.c_str());
      result.status = FileStatus::kWriteError;
      return result;
    }
    // A new name must survive a crash as well as the bytes behind it. A folder that may be
    // written but not read cannot be flushed by us; its entry then rests with the file system.
    result.folderFlushed = posix::SyncParentDir(target) && posix::ParentDir(target) == posix::ParentDir(path);
    result.status = FileStatus::kOk;
    return result;
  }
  // A second name would keep the old bytes after a rename; it is written where it is. The lock
  // on the save is held until the new content has taken its place.
  if (st.st_nlink != 1 || !ReplaceByExchange(fd.get(), st, target, data, size, guard, result)) {
    WriteInPlaceCovered(fd, st, data, size, guard, result);
  }
  // A link's target may lie in another folder: the flush said is the one of path's own.
  if (posix::ParentDir(target) != posix::ParentDir(path)) result.folderFlushed = false;
  return result;
}

FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size,
                          const std::vector<std::string>& copiesOfOld, const std::string& keepOldAt) {
  SaveWriteGuard guard;
  guard.copiesOfOld = copiesOfOld;
  if (!keepOldAt.empty()) {
    guard.copyName = [&keepOldAt, asked = false]() mutable {
      const bool first = !asked;
      asked = true;
      return first ? keepOldAt : std::string();
    };
  }
  return WriteSaveFile(path, data, size, guard).status;
}

void RemoveLeftovers(const std::string& folder) { posix::RemoveStaleTemps(folder); }

bool IsRegularFile(const std::string& path) { return NamesRegularFile(path); }

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace mirut::platform
