#pragma once

#include <sys/types.h>

#include <cstddef>

// The system calls through which the POSIX save-file access reads, flushes and closes. Tests
// replace them to play a disk that returns short reads or fails with EIO, which a healthy disk
// never does on demand; the product never changes them.
namespace mirut::platform::posix {

struct FileIoHooks {
  ssize_t (*read)(int fd, void* buf, std::size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
};

FileIoHooks& SaveFileIo();

}  // namespace mirut::platform::posix
