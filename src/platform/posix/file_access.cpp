#include "platform/file_access.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/file_buffer.h"
#include "platform/posix/durable_write.h"
#include "platform/posix/file_io_hooks.h"

namespace mirut::platform {

namespace posix {
FileIoHooks& SaveFileIo() {
  static FileIoHooks hooks{::read, ::fsync, ::close};
  return hooks;
}
}  // namespace posix

namespace {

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

// Another holder of the lock is what a sharing violation is on Windows. The lock is taken
// before a byte is read or the file is emptied, so a held file is never touched.
bool LockAlone(int fd) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

// O_NONBLOCK keeps a FIFO given as the file name from hanging the window; for plain files it
// changes nothing.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
  if (fd.get() < 0) return FileStatus::kCannotOpen;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return FileStatus::kCannotOpen;
  if (!LockAlone(fd.get())) return FileStatus::kCannotOpen;

  // Devices and pipes report no length and read as empty, as a 0-byte file does.
  const auto length = S_ISREG(st.st_mode) ? static_cast<unsigned long long>(st.st_size) : 0ull;
  std::vector<unsigned char> image;
  if (!SizeForFile(image, length)) return FileStatus::kNoMemory;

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

namespace {

// Writes the image into a new file beside the save and renames it over the save, so that a write
// that fails (a full disk, an I/O error) leaves the save on disk exactly as it was, whether or not
// its backup could be made. The new file takes over the save's permissions and owner.
// Returns nullopt when no file can be made beside the save (a folder we may not write).
std::optional<FileStatus> ReplaceWhole(const std::string& path, const struct stat& st,
                                       const unsigned char* data, std::size_t size) {
  char* resolved = ::realpath(path.c_str(), nullptr);  // a link stays a link to the new content
  if (!resolved) return std::nullopt;
  const std::string target(resolved);
  std::free(resolved);
  const auto slash = target.find_last_of('/');
  std::string tmpl = target.substr(0, slash + 1) + ".mirut_e-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int raw = ::mkostemp(name.data(), O_CLOEXEC);
  if (raw < 0) return std::nullopt;
  Descriptor tmp(raw);
  auto fail = [&] {
    ::unlink(name.data());
    return FileStatus::kWriteError;
  };
  if (::fchown(tmp.get(), st.st_uid, st.st_gid) != 0) {
    // Only root may give a file away; anyone else already owns what they create.
  }
  if (::fchmod(tmp.get(), st.st_mode & 07777) != 0) return fail();
  if (!posix::WriteAll(tmp.get(), data, size)) return fail();
  if (SaveFileIo().fsync(tmp.get()) != 0) return fail();
  if (!tmp.Close()) return fail();
  if (::rename(name.data(), target.c_str()) != 0) return fail();
  if (!posix::SyncParentDir(target) && errno != EACCES) return FileStatus::kWriteError;
  return FileStatus::kOk;
}

}  // namespace

FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size,
                          const std::vector<std::string>& /*copiesOfOld*/) {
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
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !LockAlone(fd.get())) return FileStatus::kCannotCreate;

  const bool plain = S_ISREG(st.st_mode);
  if (plain) {
    // The lock on the save is held until the new content has taken its place.
    if (std::optional<FileStatus> replaced = ReplaceWhole(path, st, data, size)) {
      if (*replaced != FileStatus::kOk && created) ::unlink(path.c_str());
      return *replaced;
    }
    // No room for a file beside it: the save is emptied and written where it is.
    if (::ftruncate(fd.get(), 0) != 0) return FileStatus::kCannotCreate;
  }

  // A device such as /dev/full takes the bytes as they come, as it would after O_TRUNC.
  if (!posix::WriteAll(fd.get(), data, size)) return FileStatus::kWriteError;
  if (plain && SaveFileIo().fsync(fd.get()) != 0) return FileStatus::kWriteError;
  if (!fd.Close()) return FileStatus::kWriteError;
  // A new name must survive a crash as well as the bytes behind it. A folder that may be
  // written but not read cannot be flushed by us; its entry then rests with the file system.
  if (created && !posix::SyncParentDir(path) && errno != EACCES) return FileStatus::kWriteError;
  return FileStatus::kOk;
}

}  // namespace mirut::platform
