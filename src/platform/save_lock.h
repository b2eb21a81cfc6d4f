#pragma once

#include <cstdint>
#include <string>

namespace mirut::platform {

// One writer at a time per save, among this program's own processes: an exclusive lock on a
// file of its own (never the save, which a write replaces and the game must stay free to open).
// Held for as long as the object lives, and let go however the process ends.
class SaveLock {
 public:
  enum class State { kHeld, kBusy, kCannotMake };

  // Takes the lock on lockPath, creating the file and its folder when missing, and waits up to
  // waitMilliseconds for another holder to let go.
  SaveLock(const std::string& lockPath, int waitMilliseconds);
  ~SaveLock();
  SaveLock(const SaveLock&) = delete;
  SaveLock& operator=(const SaveLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::kHeld; }

 private:
  State state_ = State::kCannotMake;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
};

}  // namespace mirut::platform
