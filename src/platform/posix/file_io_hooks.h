#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

// The system calls through which the POSIX save-file access reads, writes, flushes, closes, sets
// a new file's mode, exchanges and links names. Tests replace them to play a disk that returns
// short reads, fails with EIO or refuses a mode, a file system without exchange or hard links,
// and a game that saves at the worst moment, which nothing does on demand; the product never
// changes them.
namespace mirut::platform::posix {

// Where a write of a save stops for a moment, so that a test can save "as the game" right then.
enum class WritePause {
  kBeforeExchange,  // the new file is flushed under its temporary name
  kAfterExchange,   // the names are exchanged (or the save moved aside); nothing looked at yet
  kAfterSwapBack,   // refused bytes were put back at the save's path
};

int DefaultRenameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags);

struct FileIoHooks {
  ssize_t (*read)(int fd, void* buf, std::size_t count);
  int (*fsync)(int fd);  // files and folders alike
  int (*close)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  ssize_t (*pwrite)(int fd, const void* buf, std::size_t count, off_t at) = ::pwrite;
  int (*renameat2)(int fromDir, const char* from, int toDir, const char* to, unsigned flags) = DefaultRenameAt2;
  int (*link)(const char* from, const char* to) = ::link;
  // save: the save's path (links resolved).
  std::function<void(WritePause, const std::string& save)> pause;
};

FileIoHooks& SaveFileIo();

}  // namespace mirut::platform::posix
