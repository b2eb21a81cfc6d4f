#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/durable_write.h"
#include "platform/posix/file_io_hooks.h"

namespace mirut::platform {
namespace {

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

bool CopyFileReplacing(const std::string& source, const std::string& target, FolderFlush flush) {
  // Only a regular file is copied, and nothing else is even opened: a device may act on it.
  struct stat from {};
  if (::stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode)) return false;
  // O_NONBLOCK keeps a FIFO swapped in meanwhile from hanging the open; it is refused below.
  const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return false;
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

  // The copy is made beside the target, so that the final rename stays within one file system,
  // and held locked until it has taken the target's place.
  const std::string folder = posix::ParentDir(target);
  posix::RemoveStaleTemps(folder, target);
  std::string temp;
  const int out = posix::CreateLockedTemp(folder, temp, target);
  if (out < 0) {
    const int saved = errno;
    ::close(in);
    errno = saved;
    return false;
  }
  // The permission bits are the copy's likeness of the source, not what makes it a copy: a file
  // system that keeps none (FAT) still gets the copy.
  posix::SaveFileIo().fchmod(out, from.st_mode & 0777);
  bool ok = CopyContent(in, out) && posix::SaveFileIo().fsync(out) == 0;
  int failure = errno;
  ::close(in);
  if (!ok) {
    ::unlink(temp.c_str());  // while still locked
    ::close(out);
    errno = failure;
    return false;
  }
  // Held (locked) until the rename: a clean-up by another write must not take it meanwhile.
  ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    failure = errno;
    ::unlink(temp.c_str());
    ::close(out);
    errno = failure;
    return false;
  }
  if (::close(out) != 0) return false;
  // The rename is the commit point: the copy is whole under its name. A folder that cannot be
  // flushed leaves the entry to the file system, which writes it soon.
  if (flush == FolderFlush::kNow) posix::SyncParentDir(target);
  return true;
}

void FlushFolderOf(const std::string& path) { posix::SyncParentDir(path); }

bool RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT || errno == ENOTDIR;
}

}  // namespace mirut::platform
