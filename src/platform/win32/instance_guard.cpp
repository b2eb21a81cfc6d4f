#include "platform/instance_guard.h"

#include <windows.h>

#include <optional>
#include <set>

#include "platform/win32/wide_text.h"

// The guard is a named mutex in the session's namespace. Windows removes it when the last handle
// goes, which the end of the holder's process takes care of however it ends.
namespace mirut::platform {

bool OpenGuard(const std::string& name) {
  const std::optional<std::wstring> wide = win32::ToWide(name);
  HANDLE h = wide ? ::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, wide->c_str()) : nullptr;
  if (h == nullptr) return false;
  ::CloseHandle(h);
  return true;
}

bool CreateGuard(const std::string& name) {
  static std::set<std::string> held;  // a second call from the holder itself is no rival
  if (held.count(name)) return true;
  // The handle is deliberately never closed: the mutex must live exactly as long as this process.
  const std::optional<std::wstring> wide = win32::ToWide(name);
  HANDLE h = wide ? ::CreateMutexW(nullptr, FALSE, wide->c_str()) : nullptr;
  if (h == nullptr) return true;  // no guard to be had: run unguarded rather than not at all
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another copy created it between our open and this create: it is the one that runs.
    ::CloseHandle(h);
    return false;
  }
  held.insert(name);
  return true;
}

}  // namespace mirut::platform
