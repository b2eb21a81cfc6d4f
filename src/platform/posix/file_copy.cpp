#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/durable_write.h"

namespace mirut::platform {
namespace {

// A temporary file beside target, so that the final rename stays within one file system. When
// target's own name leaves no room for the suffix, a short name in the same folder does.
int CreateTempBeside(const std::string& target, std::vector<char>& name) {
  for (const std::string& tmpl : {target + ".XXXXXX", posix::ParentDir(target) + "/~XXXXXX"}) {
    name.assign(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  }
  return -1;
}

bool CopyContent(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!posix::WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return false;
  }
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target) {
  // O_NONBLOCK keeps a FIFO given as source from hanging the open; it is refused just below.
  const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat from {};
  if (::fstat(in, &from) != 0 || !S_ISREG(from.st_mode) ||
      ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(in);
    return false;
  }
  // Copying a file onto itself would at best do nothing; report it rather than pretend.
  struct stat to {};
  if (::stat(target.c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
    ::close(in);
    errno = EINVAL;
    return false;
  }

  std::vector<char> temp;
  const int out = CreateTempBeside(target, temp);
  if (out < 0) {
    const int saved = errno;
    ::close(in);
    errno = saved;
    return false;
  }
  bool ok = ::fchmod(out, from.st_mode & 0777) == 0 && CopyContent(in, out) && ::fsync(out) == 0;
  ok = (::close(out) == 0) && ok;
  const int saved = errno;
  ::close(in);
  errno = saved;
  ok = ok && ::rename(temp.data(), target.c_str()) == 0;
  if (!ok) {
    const int failure = errno;
    ::unlink(temp.data());
    errno = failure;
    return false;
  }
  return posix::SyncParentDir(target);
}

bool RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace mirut::platform
