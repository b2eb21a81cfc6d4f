#pragma once

#include <windows.h>

#include <optional>
#include <string>

// Win32-only helpers of the file services: handles that close themselves, which file a name
// stands for, and the folder a file lies in.
namespace mirut::platform::win32 {

// Closes on every early return; the one close whose result matters is made by Close().
class Handle {
 public:
  using Closer = BOOL(WINAPI*)(HANDLE);
  explicit Handle(HANDLE h, Closer close = ::CloseHandle) : h_(h), close_(close) {}
  ~Handle() {
    if (valid()) close_(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (!valid()) return false;
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return close_(h) != FALSE;
  }

 private:
  HANDLE h_;
  Closer close_;
};

// What the file system knows of the file or folder path, looked at without reading it, so that
// it works also while another program holds the file without sharing. nullopt when there is no
// such file, and for devices and pipes.
std::optional<BY_HANDLE_FILE_INFORMATION> FileInfo(const std::string& path);

// One file under two names: the same volume and the same file index.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// The full path of the folder that holds path, ending in its separator; nullopt when path
// names no file in a folder (it ends in a separator, or cannot be made absolute).
std::optional<std::string> FolderOf(const std::string& path);

// SetFileAttributesA with the attributes that may be set, FILE_ATTRIBUTE_NORMAL for none.
bool SetSettableAttributes(const std::string& path, DWORD attributes);

}  // namespace mirut::platform::win32
