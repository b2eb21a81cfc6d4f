// A disk that fails on Windows, through a failing system call or by running full for real: a
// write that fails is reported and leaves the save as it was (or, in place, its copy), a read
// that fails keeps the loaded image, and on a full disk the save and its backup stay.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/win32/file_io_hooks.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/read_faults.h"
#include "support/restore.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::FileStatus;

namespace {

using mirut::platform::win32::FileIoHooks;
using mirut::platform::win32::SaveFileIo;

int calls;

BOOL WINAPI FlushFails(HANDLE) {
  ::SetLastError(ERROR_IO_DEVICE);
  return FALSE;
}
BOOL WINAPI CloseFails(HANDLE h) {
  ::CloseHandle(h);
  ::SetLastError(ERROR_IO_DEVICE);
  return FALSE;
}
BOOL WINAPI WriteMakesNoProgress(HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
  *done = 0;
  return TRUE;
}

// Room for as many bytes as the save has now and not one more: a write past that takes what
// fits, and from then on the disk takes nothing at all, as when the program is ended there.
BOOL WINAPI FullPastTheOldEnd(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  LARGE_INTEGER at{};
  ::SetFilePointerEx(h, LARGE_INTEGER{}, &at, FILE_CURRENT);
  const LONGLONG room = 9642 - at.QuadPart;
  if (calls > 0 || room <= 0) {
    *done = 0;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
  }
  if (size > room) {
    calls = 1;
    size = static_cast<DWORD>(room);
  }
  return ::WriteFile(h, data, size, done, o);
}
// Half of the first write, then failures for good, or only once.
BOOL WINAPI WriteFailsAfterAPart(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls++ == 0) return ::WriteFile(h, data, size / 2, done, o);
  *done = 0;
  ::SetLastError(ERROR_IO_DEVICE);
  return FALSE;
}
BOOL WINAPI WriteFailsOnceAfterAPart(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls == 1) {
    ++calls;
    *done = 0;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  if (calls++ == 0) size /= 2;
  return ::WriteFile(h, data, size, done, o);
}
BOOL WINAPI ReadEndsEarly(HANDLE h, LPVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls++ == 0) return ::ReadFile(h, data, size < 100 ? size : 100, done, o);
  *done = 0;
  return TRUE;
}
BOOL WINAPI ReadFailsAfterAPart(HANDLE h, LPVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls++ == 0) return ::ReadFile(h, data, size / 2, done, o);
  ::SetLastError(ERROR_CRC);
  return FALSE;
}


// A folder of its own on the small disk that tools/test-win32.sh mounts, removed afterwards.
class SmallDiskFolder {
 public:
  explicit SmallDiskFolder(const std::string& disk)
      : path_(disk + "\\case-" + std::to_string(::GetCurrentProcessId())) {
    ::CreateDirectoryW(ToUtf16(path_).c_str(), nullptr);
  }
  ~SmallDiskFolder() {
    for (const std::string& name : Names(path_)) ::DeleteFileW(ToUtf16(File(name)).c_str());
    ::RemoveDirectoryW(ToUtf16(path_).c_str());
  }
  SmallDiskFolder(const SmallDiskFolder&) = delete;
  SmallDiskFolder& operator=(const SmallDiskFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Takes up every byte left on the disk that holds path.
void FillDisk(const std::string& path) {
  HANDLE h = ::CreateFileW(ToUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const std::string block(64 * 1024, 'f');
  for (DWORD size = static_cast<DWORD>(block.size()); size > 0; size /= 2) {
    DWORD done = 0;
    while (::WriteFile(h, block.data(), size, &done, nullptr) && done == size) {
    }
  }
  ::FlushFileBuffers(h);
  ::CloseHandle(h);
}

}  // namespace

// Whatever part of the write fails, the save on disk keeps its previous content whole, a new
// file is not left behind, and nothing is left beside either. A close that fails once the new
// file, flushed, has taken the save's place fails nothing: that move was the commit.
TEST(DiskFailuresWin32, FailedWriteIsReportedAndLeavesTheSaveAsItWas) {
  const struct {
    const char* what;
    void (*fail)(FileIoHooks&);
    bool afterTheCommit;
  } cases[] = {
      {"flush", [](FileIoHooks& h) { h.flush = FlushFails; }, false},
      {"close", [](FileIoHooks& h) { h.close = CloseFails; }, true},
      {"no progress", [](FileIoHooks& h) { h.write = WriteMakesNoProgress; }, false},
      {"the disk fails for good after a part", [](FileIoHooks& h) { h.write = WriteFailsAfterAPart; }, false},
  };
  const std::string old = PatternBytes(9642);
  const std::string image9642(9642, 'N');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteAll(dir.File("MIRUT01.DAT"), old);
    TQevFileDump image;
    Fill(image, image9642);
    const Restore hooks(SaveFileIo());
    calls = 0;
    c.fail(SaveFileIo());
    image.FileName = dir.File("MIRUT01.DAT");
    if (c.afterTheCommit) {
      EXPECT_TRUE(image.WriteFile()) << image.ErrMsg;
      EXPECT_TRUE(ReadAll(dir.File("MIRUT01.DAT")) == image9642);
    } else {
      EXPECT_FALSE(image.WriteFile());
      EXPECT_EQ(image.ErrMsg, kWriteError);
      EXPECT_TRUE(ReadAll(dir.File("MIRUT01.DAT")) == old);
    }
    image.FileName = dir.File("NEW.DAT");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
  }
}

// A half-read image that the editors then wrote back would spoil the save; the loaded one stays.
TEST(DiskFailuresWin32, FailedReadKeepsThePreviousImage) {
  using Read = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  ExpectEachFailedReadKeepsTheImage<Read>(SaveFileIo(), calls,
                                          {{"file ends early", ReadEndsEarly},
                                           {"device error after a part", ReadFailsAfterAPart}});
}

// An in-place write that fails is reported as a write error. A full disk shows while the growth
// is reserved, before a byte of the save has changed; a disk that fails later gets the old bytes
// written back if it lets them through, and otherwise the copy holds them.
TEST(InPlaceWin32, FailedInPlaceWriteLeavesTheSaveOrItsCopyAsItWas) {
  const struct {
    const char* what;
    std::size_t size;
    bool saveKept;  // else only the copy holds the old bytes
    void (*fail)(FileIoHooks&);
  } cases[] = {
      {"the disk is full for the growth", 12000, true,
       [](FileIoHooks& h) { h.write = FullPastTheOldEnd; }},
      {"the disk fails once half way", 9642, true,
       [](FileIoHooks& h) { h.write = WriteFailsOnceAfterAPart; }},
      {"the disk fails for good half way", 9642, false,
       [](FileIoHooks& h) { h.write = WriteFailsAfterAPart; }},
      {"the flush fails", 9642, false, [](FileIoHooks& h) { h.flush = FlushFails; }},
  };
  const std::string old = PatternBytes(9642);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkedSave s(old);
    TQevBackUpFile bk;
    bk.OrgFileName = s.save;
    if (!bk.DoBackUp()) {
      ADD_FAILURE() << bk.ErrMsg;
      continue;
    }
    const Restore hooks(SaveFileIo());
    calls = 0;
    c.fail(SaveFileIo());
    EXPECT_EQ(WriteWhole(s.save, std::string(c.size, 'N'), {s.backup}), FileStatus::kWriteError);
    if (c.saveKept) {
      EXPECT_TRUE(ReadAll(s.save) == old);
    }
    EXPECT_TRUE(ReadAll(s.backup) == old);
    EXPECT_EQ(Names(s.dir.path()), (std::set<std::string>{"LINK.DAT", "MIRUT01.BAK", "MIRUT01.DAT"}));
  }
}

// A disk that runs full as a real one does, not through a failing call: a replacement needs
// room for the whole new file and fails with the save as it was; an in-place write that grows
// finds the full disk while reserving, before a byte changes (declaring a larger end of file
// alone reserves nothing under Wine); a backup copy fails and leaves the previous .BAK.
TEST(DiskFullWin32, OnAFullDiskTheSaveAndItsBackUpStayAsTheyWere) {
  const char* disk = std::getenv("MIRUT_SMALL_DISK");
  if (!disk) GTEST_SKIP() << "needs the small disk that tools/test-win32.sh mounts (as root)";
  const SmallDiskFolder dir(disk);
  const std::string old = PatternBytes(9642);
  const std::string moved = dir.File("MIRUT01.DAT");
  const std::string linked = dir.File("MIRUT02.DAT");
  WriteAll(moved, old);
  WriteAll(dir.File("MIRUT01.BAK"), "an older backup");
  WriteAll(linked, old);
  ASSERT_TRUE(::CreateHardLinkW(ToUtf16(dir.File("LINK.DAT")).c_str(), ToUtf16(linked).c_str(), nullptr));
  WriteAll(dir.File("MIRUT02.BAK"), old);
  FillDisk(dir.File("filler"));
  const std::set<std::string> names = Names(dir.path());

  TQevFileDump image;
  Fill(image, std::string(9642, 'N'));
  image.FileName = moved;
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, kWriteError);
  EXPECT_TRUE(ReadAll(moved) == old);
  // The guarded write of a save, its history on the same disk: no aside and no copy is left.
  mirut::platform::SaveWriteGuard guard;
  guard.copyName = [&] { return dir.File("COPY.DAT"); };
  const std::string next(9642, 'N');
  const mirut::platform::SaveWriteResult r = mirut::platform::WriteSaveFile(
      moved, reinterpret_cast<const unsigned char*>(next.data()), next.size(), guard);
  EXPECT_EQ(r.status, FileStatus::kWriteError);
  EXPECT_TRUE(r.kept.empty());
  EXPECT_TRUE(ReadAll(moved) == old);

  TQevBackUpFile bk;
  bk.OrgFileName = moved;
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "an older backup");

  EXPECT_EQ(WriteWhole(linked, std::string(40000, 'N'), {dir.File("MIRUT02.BAK")}),
            FileStatus::kWriteError);
  EXPECT_TRUE(ReadAll(linked) == old);
  // The same length needs no new room.
  EXPECT_EQ(WriteWhole(linked, std::string(9642, 'M'), {dir.File("MIRUT02.BAK")}), FileStatus::kOk);
  EXPECT_TRUE(ReadAll(dir.File("LINK.DAT")) == std::string(9642, 'M'));
  EXPECT_EQ(Names(dir.path()), names);
}
