/*
 * Polls for an exclusive lock on an open file until a deadline, and keeps the descriptor open for
 * the object's lifetime.
 */
#include "platform/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/folders.h"
#include "platform/posix/durable_write.h"

namespace mirut::platform {

SaveLock::SaveLock(const std::string& lockPath, int waitMilliseconds) {
  if (!MakeFolders(posix::ParentDir(lockPath))) return;
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // flock belongs to the open file: it goes with the last descriptor, and with the process.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    if (posix::LockAlone(fd)) {
      handle_ = fd;
      state_ = State::kHeld;
      return;
    }
    // The clock is checked only after a failed try, so a wait of 0 still makes one attempt.
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
  state_ = errno == EWOULDBLOCK ? State::kBusy : State::kCannotMake;
}

SaveLock::~SaveLock() {
  // The file stays on disk: were it removed, two processes could each lock a different file of
  // that name.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

}  // namespace mirut::platform
