#include "platform/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/posix/durable_write.h"

// The guard is an exclusive flock on a file in the user's runtime directory. The kernel drops the
// lock when the holder exits in any way (kill -9 included), so no stale guard can remain, and
// taking it is atomic, so of two copies started together exactly one gets it.
namespace mirut::platform {
namespace {

bool IsPrivateDir(const std::string& dir) {
  struct stat st {};
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

std::string RuntimeDir() {
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg == '/' && IsPrivateDir(xdg)) {
    return std::string(xdg) + "/mirut_e";
  }
  // Without a runtime directory, a per-user folder in /tmp that nobody else can have planted.
  return "/tmp/mirut_e-" + std::to_string(::getuid());
}

std::string LockPath(const std::string& name) {
  const std::string dir = RuntimeDir();
  if (!posix::MakeDirs(dir, 0700) || !IsPrivateDir(dir)) return {};
  return dir + "/" + name + ".lock";
}

}  // namespace

bool OpenGuard(const std::string& name) {
  const std::string path = LockPath(name);
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // releases the probe's own lock, if it got one
  return held;
}

bool CreateGuard(const std::string& name) {
  static std::map<std::string, int> held;  // by lock path; kept open for the life of the process
  const std::string path = LockPath(name);
  if (path.empty()) return true;  // nowhere to put a guard: run unguarded rather than not at all
  if (held.count(path)) return true;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return !busy;
  }
  held.emplace(path, fd);
  return true;
}

}  // namespace mirut::platform
