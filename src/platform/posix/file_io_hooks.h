#pragma once

#include <sys/types.h>

#include <cstddef>

// The system calls through which the POSIX save-file access reads, flushes, closes and sets a
// new file's mode. Tests replace them to play a disk that returns short reads, fails with EIO or
// refuses a mode, which a healthy disk never does on demand; the product never changes them.
namespace mirut::platform::posix {

struct FileIoHooks {
  ssize_t (*read)(int fd, void* buf, std::size_t count);
  int (*fsync)(int fd);  // files and folders alike
  int (*close)(int fd);
  int (*fchmod)(int fd, mode_t mode);
};

FileIoHooks& SaveFileIo();

}  // namespace mirut::platform::posix
