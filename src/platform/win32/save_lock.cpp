#include "platform/save_lock.h"

#include <windows.h>

#include <optional>

#include "platform/folders.h"
#include "platform/win32/file_util.h"

namespace mirut::platform {

SaveLock::SaveLock(const std::string& lockPath, int waitMilliseconds) {
  const std::optional<std::string> folder = win32::FolderOf(lockPath);
  if (!folder || !MakeFolders(*folder)) return;
  // Opened without sharing: a second holder's open fails until the handle is closed, which
  // the end of the process does however it ends.
  // The system's own clock and sleep: the C++ ones come through the threads library, whose
  // clock asks for a module by an ANSI name.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(waitMilliseconds > 0 ? waitMilliseconds : 0);
  for (;;) {
    HANDLE h = win32::OpenPath(lockPath, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      state_ = State::kHeld;
      return;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION) return;
    if (::GetTickCount64() >= deadline) {
      state_ = State::kBusy;
      return;
    }
    ::Sleep(10);
  }
}

SaveLock::~SaveLock() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace mirut::platform
