#include "platform/save_lock.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/folders.h"
#include "platform/win32/file_util.h"

namespace mirut::platform {

SaveLock::SaveLock(const std::string& lockPath, int waitMilliseconds) {
  const std::optional<std::string> folder = win32::FolderOf(lockPath);
  if (!folder || !MakeFolders(*folder)) return;
  // Opened without sharing: a second holder's open fails until the handle is closed, which
  // the end of the process does however it ends.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  for (;;) {
    HANDLE h = win32::OpenPath(lockPath, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      state_ = State::kHeld;
      return;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      state_ = State::kBusy;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

SaveLock::~SaveLock() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace mirut::platform
