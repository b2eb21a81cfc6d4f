#pragma once

// What the Win32 file tests share: the code page some need, which file a name stands for, a
// second process that holds a file, a write as the editors make it, and a save with two names.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/qevfileio.h"
#include "platform/file_access.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/temp_dir.h"
#include "support/win32_child.h"
#include "support/win32_text.h"

namespace mirut::test {

// Code page 932 is what these cases are about; the test stage gets it from LANG=ja_JP.UTF-8.
inline void ExpectCodePage932() {
  ASSERT_EQ(::GetACP(), 932u) << "the system's code page is not 932: run under a Japanese "
                                 "system locale (Wine: LANG=ja_JP.UTF-8 with that glibc locale)";
}

// The volume and index of the file path names: the same after an in-place write, new after a
// replacement. nullopt when there is none.
inline std::optional<std::pair<DWORD, ULONGLONG>> FileId(const std::string& path) {
  HANDLE h = ::CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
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

// Writes bytes over the file at path through the platform's whole-file write, offering copiesOfOld
// as copies of what it holds now.
inline platform::FileStatus WriteWhole(const std::string& path, const std::string& bytes,
                                       const std::vector<std::string>& copiesOfOld) {
  return platform::WriteWholeFile(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  copiesOfOld);
}

// The editors' write of bytes over a save that can only be written in place, with nothing to
// cover it: refused as a file that cannot be created, the save holding what it held.
inline void ExpectAnUncoveredWriteRefused(const std::string& save, const std::string& bytes) {
  const std::string before = ReadAll(save);
  TQevFileDump image;
  Fill(image, bytes);
  image.FileName = save;
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, CannotCreate(save));
  EXPECT_TRUE(ReadAll(save) == before);
}

// A save with a second name, so that a move would part the two and a write goes in place.
struct LinkedSave {
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");
  std::string link = dir.File("LINK.DAT");
  std::string backup = dir.File("MIRUT01.BAK");
  explicit LinkedSave(const std::string& old) {
    WriteAll(save, old);
    EXPECT_TRUE(::CreateHardLinkW(ToUtf16(link).c_str(), ToUtf16(save).c_str(), nullptr));
  }
};

}  // namespace mirut::test
