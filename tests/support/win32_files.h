#pragma once

// What the Win32 file tests look at: the names in a folder, which file a name stands for, a
// second process that holds a file, and an image filled from bytes.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "components/qevfileio.h"
#include "platform/win32/file_io_hooks.h"
#include "support/win32_child.h"

namespace mirut::test {

// Code page 932 is what these cases are about; the test stage gets it from LANG=ja_JP.UTF-8.
inline void ExpectCodePage932() {
  ASSERT_EQ(::GetACP(), 932u) << "the system's code page is not 932: run under a Japanese "
                                 "system locale (Wine: LANG=ja_JP.UTF-8 with that glibc locale)";
}

inline std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
  return names;
}

inline void Fill(TQevFileDump& image, const std::string& bytes) {
  image.Offset = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    image.SetDataAsUChar(static_cast<unsigned char>(bytes[i]), static_cast<int>(i));
}

// The volume and index of the file path names: the same after an in-place write, new after a
// replacement. nullopt when there is none.
inline std::optional<std::pair<DWORD, ULONGLONG>> FileId(const std::string& path) {
  HANDLE h = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool ok = ::GetFileInformationByHandle(h, &info) != FALSE;
  ::CloseHandle(h);
  if (!ok) return std::nullopt;
  return std::make_pair(info.dwVolumeSerialNumber,
                        (ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
}

// Holds path open from a second process (file_holder.exe) while it lives: without sharing, or
// letting others read, write and delete it as well.
struct FileHolder : ChildProcess {
  explicit FileHolder(const std::string& path, bool shared = false)
      : ChildProcess("\"" + HelperPath("file_holder.exe") + "\" \"" + path + "\"" +
                     (shared ? " shared" : "")) {}
};

// Puts the real system calls of the save-file access back whatever a test did to them.
class HooksGuard {
 public:
  HooksGuard() : saved_(platform::win32::SaveFileIo()) {}
  ~HooksGuard() { platform::win32::SaveFileIo() = saved_; }
  HooksGuard(const HooksGuard&) = delete;
  HooksGuard& operator=(const HooksGuard&) = delete;

 private:
  platform::win32::FileIoHooks saved_;
};

}  // namespace mirut::test
