#include "platform/posix/durable_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool IsTempName(const std::string& name) {
  constexpr std::size_t kSuffix = 6;  // what mkostemp puts in place of XXXXXX
  return name.size() == kTempPrefix.size() + kSuffix && name.compare(0, kTempPrefix.size(), kTempPrefix) == 0;
}

}  // namespace

int CreateLockedTemp(const std::string& folder, std::string& name) {
  const std::string tmpl = folder + "/" + std::string(kTempPrefix) + "XXXXXX";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::vector<char> buffer(tmpl.begin(), tmpl.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    name.assign(buffer.data());
    if (LockAlone(fd) && StillNamed(fd, name)) return fd;
    ::close(fd);  // taken for stale and removed by a cleaner; make another
  }
  errno = EEXIST;
  return -1;
}

DIR* OpenFolderForListing(const std::string& dir) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = ::open(dir.c_str(), kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = ::open(dir.c_str(), kFlags);  // O_NOATIME is the owner's alone
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (!d) ::close(fd);
  return d;
}

void RemoveStaleTemps(const std::string& folder) {
  DIR* dir = OpenFolderForListing(folder);
  if (!dir) return;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTempName(entry->d_name)) candidates.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  for (const std::string& entry : candidates) {
    const std::string path = folder + "/" + entry;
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
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, content.data(), content.size()) &&
            ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(name.data());
    errno = saved;
    return false;
  }
  return SyncParentDir(path);
}

bool MakeDirs(const std::string& dir, mode_t mode) {
  if (dir.empty()) return false;
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const auto slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash), mode)) return false;
  if (::mkdir(dir.c_str(), mode) == 0) return true;
  return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mirut::platform::posix
