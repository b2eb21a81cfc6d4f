/*
 * Gives files a name only in steps that a crash or a second process can interrupt without harm. A
 * temporary file is made and locked, filled by the caller, then put at its final name by a rename
 * that replaces nothing. The lock is what links creation and clean-up: RemoveStaleTemps deletes
 * only files it can lock itself, so a maker must keep its descriptor open until the name is
 * settled. ReplaceFileAtomically takes a shorter route of its own, for content that is already in
 * memory.
 */
#include "platform/posix/durable_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/posix/file_io_hooks.h"

namespace mirut::platform::posix {

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // no progress and no error: treat as a full device rather than spin
      errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// "/a" gives "/" and "a/b" gives "a". The root needs its own case, since cutting at slash 0 would
// leave an empty string.
std::string ParentDir(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SyncParentDir(const std::string& path) {
  const int fd = ::open(ParentDir(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = SaveFileIo().fsync(fd) == 0;
  // close may overwrite errno, and the caller is to see why the fsync failed.
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

bool LockAlone(int fd) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

namespace {

// True while name still names the file open as fd: a cleaner may have removed it in the moment
// between its creation and its lock.
bool StillNamed(int fd, const std::string& name) {
  // lstat does not follow links, so a link put at the name counts as another file. Device and
  // inode together identify a file; an inode number alone may recur on another file system.
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

constexpr std::size_t kHexDigits = 16;
constexpr std::size_t kKeyDigits = 8;

bool IsTempName(const std::string& name) {
  // The prefix has 13 characters, so a full name has 13 + 16 + 1 = 30.
  if (name.size() != kTempPrefix.size() + kHexDigits + 1 || name.compare(0, kTempPrefix.size(), kTempPrefix) != 0 ||
      name.back() != '~') {
    return false;
  }
  for (std::size_t i = kTempPrefix.size(); i < name.size() - 1; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::uint64_t RandomBits() {
  std::uint64_t v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v)) return v;
  // No entropy yet (early boot): unique enough with the clock, the process and a counter.
  static std::uint64_t counter = 0;
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return now * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(::getpid()) << 32 ^ ++counter;
}

}  // namespace

// 32-bit FNV-1a over the last piece only, so "x/a.sav" and "a.sav" share a key. Two names may also
// hash alike, so a key narrows the search but proves no ownership.
std::string TempKey(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string_view last = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  std::uint32_t h = 2166136261u;
  for (const char c : last) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  char hex[kKeyDigits + 1];
  // Padding with zeros keeps the key at 8 digits; a shorter one would make a name that IsTempName
  // rejects and clean-up passes by.
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h));
  return hex;
}

std::string NewTempPath(const std::string& folder, const std::string& owner) {
  char hex[kHexDigits - kKeyDigits + 1];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(RandomBits() & 0xFFFFFFFFu));
  return folder + "/" + std::string(kTempPrefix) + TempKey(owner) + hex + "~";
}

int CreateLockedTemp(const std::string& folder, std::string& name, const std::string& owner) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NewTempPath(folder, owner);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    // The order matters: once the lock is held a cleaner can no longer take the file, so a name
    // that still matches now stays.
    if (LockAlone(fd) && StillNamed(fd, name)) return fd;
    ::close(fd);  // taken for stale and removed by a cleaner; make another
  }
  errno = EEXIST;
  return -1;
}

int CreateUnnamedTemp(const std::string& folder) {
  // Naming it later goes through /proc; without it the file could never get a name.
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  // O_EXCL is left out because with O_TMPFILE it would forbid linking the file to a name later.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!LockAlone(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool NameUnnamedTemp(int fd, const std::string& folder, std::string& name, const std::string& owner) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NewTempPath(folder, owner);
    // AT_SYMLINK_FOLLOW makes linkat link the open file behind the /proc entry rather than the
    // entry itself.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (SaveFileIo().renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These three say that the flagged rename is not supported here. Any other error, such as
  // EEXIST, is the real answer and ends the attempt.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (SaveFileIo().link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  // These would stop a rename too, or mean that to is taken. Others, such as EPERM from a file
  // system without hard links, go on to the look and rename.
  if (errno == EEXIST || errno == ENOENT || errno == EACCES || errno == ENOSPC || errno == EROFS) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  // Only ENOENT shows that the name is free; after any other error a rename might replace
  // something unseen.
  if (errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

DIR* OpenFolderForListing(const std::string& dir) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = ::open(dir.c_str(), kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(dir.c_str(), kFlags);  // O_NOATIME is the owner's alone
  if (fd < 0) return nullptr;
  // From here the stream owns fd and closedir closes it, so fd is closed by hand only when
  // fdopendir fails.
  DIR* d = ::fdopendir(fd);
  if (!d) ::close(fd);
  return d;
}

void RemoveStaleTemps(const std::string& folder, const std::string& owner) {
  DIR* dir = OpenFolderForListing(folder);
  if (!dir) return;
  // An empty key compares equal to the start of every name, so without an owner all temporary
  // names qualify.
  const std::string key = owner.empty() ? "" : std::string(kTempPrefix) + TempKey(owner);
  // Names are gathered first, so that the folder does not change while readdir walks it.
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsTempName(name) && name.compare(0, key.size(), key) == 0) candidates.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& entry : candidates) {
    const std::string path = folder + "/" + entry;
    // O_NONBLOCK keeps a FIFO of that name from blocking the open, and O_NOFOLLOW refuses a link.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;  // not ours to read, or gone
    struct stat st {};
    // The lock is held while the name is removed, so that nobody takes the file up meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockAlone(fd) && StillNamed(fd, path)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // mkostemp creates the file as 0600; fchmod sets mode exactly, without the umask. The flush must
  // precede the rename, or a crash could leave the name on incomplete content.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, content.data(), content.size()) &&
            ::fsync(fd) == 0;
  // close stands first so that it runs even when ok is already false.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(name.data());
    errno = saved;
    return false;
  }
  // False here means the new content already stands at path, but its name may not survive a crash.
  return SyncParentDir(path);
}

bool MakeDirs(const std::string& dir, mode_t mode) {
  if (dir.empty()) return false;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const auto slash = dir.find_last_of('/');
  // "/x" has its slash at 0 and ends the recursion. For "a/b/" the parent call makes "a/b", and
  // the mkdir below then meets EEXIST.
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash), mode)) return false;
  if (::mkdir(dir.c_str(), mode) == 0) return true;
  // Another process may have made the folder since the first look; that counts as success, a file
  // of that name does not.
  return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mirut::platform::posix
