// The save-file services on Windows: the system's code page 932 in paths and in the messages,
// files held without sharing by another process, one file under several names, what a write
// leaves beside the save, read-only files, and a disk that fails to read, write or flush.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/codepage.h"
#include "platform/file_access.h"
#include "platform/native_text.h"
#include "platform/win32/file_io_hooks.h"
#include "text/fieldtext.h"
#include "support/image.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::NativeText;
using mirut::test::ExpectCodePage932;
using mirut::test::FileHolder;
using mirut::test::Fill;
using mirut::test::ImageBytes;
using mirut::test::Names;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace {

// The texts in code page 932, byte for byte, so that a conversion that does nothing shows.
const std::string kFile = "\xCC\xA7\xB2\xD9 ";  // "ﾌｧｲﾙ ": half-width, one byte each
const std::string kCannotOpen = " \x82\xCD\x8A\x4A\x82\xAF\x82\xDC\x82\xB9\x82\xF1";
const std::string kCannotCreate = " \x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
const std::string kBackUpFailed =
    "\x83\x6F\x83\x62\x83\x4E\x83\x41\x83\x62\x83\x76\x8F\x88\x97\x9D\x82\xC5\x83\x47\x83\x89"
    "\x81\x5B\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
const std::string kDeleteFailed =
    "\x8D\xED\x8F\x9C\x8F\x88\x97\x9D\x82\xC5\x83\x47\x83\x89\x81\x5B\x82\xAA\x94\xAD\x90\xB6"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
// "ソフト": the trail byte of its first character is '\'.
const std::string kSoft = "\x83\x5C\x83\x74\x83\x67";

}  // namespace

TEST(CodePage932Win32, SystemLeadBytesKeepTheDirectoryWhole) {
  ExpectCodePage932();
  EXPECT_TRUE(mirut::platform::IsSystemLeadByte(0x83));
  EXPECT_TRUE(mirut::platform::IsSystemLeadByte(0xE0));
  EXPECT_FALSE(mirut::platform::IsSystemLeadByte('\\'));
  EXPECT_FALSE(mirut::platform::IsSystemLeadByte(0xA7));  // half-width katakana: one byte

  const std::string path = "C:\\" + kSoft + "\\MIRUT01.DAT";
  const mirut::PathParts parts = mirut::SplitPath(path);
  EXPECT_EQ(parts.drive, "C:");
  EXPECT_EQ(parts.directory, "\\" + kSoft + "\\");
  EXPECT_EQ(parts.name, "MIRUT01");
  EXPECT_EQ(parts.extension, ".DAT");
  TQevBackUpFile bk;
  EXPECT_EQ(bk.MakeBackUpName(path), "C:\\" + kSoft + "\\MIRUT01.BAK");
  // 表.DAT: the name is the whole character, not the part after its trail byte.
  EXPECT_EQ(bk.MakeBackUpName("C:\\GAME\\\x95\x5C.DAT"), "C:\\GAME\\\x95\x5C.BAK");
  // A path the system takes (178 characters) has 274 bytes here: cut at 260 bytes, its backup
  // would be named in the folder above.
  std::string deep = "C:";
  for (int i = 0; i < 32; ++i) deep += (i % 8 == 0 ? "\\" + std::string(16, 'D') : "") + kSoft;
  EXPECT_EQ(bk.MakeBackUpName(deep + "\\MIRUT01.DAT"), deep + "\\MIRUT01.BAK");
  // A '*' beyond the longest path the system takes is not seen.
  EXPECT_FALSE(mirut::SplitPath("C:\\" + std::string(600, 'N') + "*").wildcard);
}

TEST(CodePage932Win32, SaveInAFolderNamedInCp932IsReadWrittenAndBackedUpBesideIt) {
  ExpectCodePage932();
  TempDir tmp;
  const std::string folder = tmp.File(kSoft);
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string save = folder + "\\MIRUT01.DAT";

  TQevFileDump image;
  Fill(image, "save data");
  image.FileName = save;
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(bk.BackUpFileName, folder + "\\MIRUT01.BAK");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
  image.FileName = bk.BackUpFileName;
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  EXPECT_EQ(ImageBytes(image), "save data");

  // The name as it is, the rest of the message in the same code page.
  image.FileName = folder + "\\MIRUT02.DAT";
  EXPECT_FALSE(image.ReadFile());
  EXPECT_EQ(image.ErrMsg, kFile + image.FileName + kCannotOpen);
}

TEST(CodePage932Win32, MessagesAreEntirelyInTheSystemsCodePage) {
  ExpectCodePage932();
  EXPECT_EQ(NativeText("ﾌｧｲﾙ "), kFile);
  EXPECT_EQ(NativeText("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"),
            "\xBD\xC4\xD8\xB0\xD1\x82\xD6\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\xB4\xD7\xB0");

  TempDir tmp;
  TQevFileDump image;
  image.FileName = tmp.path();  // a folder
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, kFile + tmp.path() + kCannotCreate);

  TQevBackUpFile bk;
  bk.OrgFileName = tmp.File("GONE.DAT");
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailed);

  // "１２" typed in the field comes in code page 932 and is quoted as it came.
  try {
    mirut::StrToInt("\x82\x50\x82\x51");
    ADD_FAILURE() << "parsed";
  } catch (const mirut::EConvertError& e) {
    EXPECT_EQ(std::string(e.what()),
              "'\x82\x50\x82\x51' \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
              "\x82\xB9\x82\xF1");
  }
  const mirut::RangeCheck check = mirut::CheckFieldRange("100", 99);
  EXPECT_EQ(check.message,
            "\x92\x6C\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81\x42\x97\x4C\x8C\xF8\x92\x6C\x82\xCD"
            "\x81\x69" "0" "\x81\x60" "99" "\x81\x6A\x82\xC5\x82\xB7\x81\x42");
  EXPECT_EQ(check.caption, "\x93\xFC\x97\xCD\x8A\x6D\x94\x46");
}

// Another program holding the save (the game, another editor): nothing may read it half, write
// it, copy it or delete it, and nothing may be left beside it. The open without sharing fails
// also when the other program allows sharing: it has the file open.
TEST(SharingWin32, FileHeldByAnotherProcessIsNeitherReadWrittenCopiedNorDeleted) {
  ExpectCodePage932();
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "held with sharing" : "held without sharing");
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    const std::string backup = dir.File("MIRUT01.BAK");
    WriteAll(save, "on disk");
    WriteAll(backup, "older backup");
    TQevFileDump image;
    Fill(image, "in memory");
    image.FileName = save;
    FileHolder other(save, shared);
    ASSERT_EQ(other.Start(), "held");
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, kFile + save + kCannotOpen);
    EXPECT_EQ(ImageBytes(image), "in memory");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, kFile + save + kCannotCreate);

    if (!shared) {  // a program that shares its file lets it be copied and deleted
      TQevBackUpFile bk;
      bk.OrgFileName = save;
      EXPECT_FALSE(bk.DoBackUp());
      EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
      bk.BackUpFileName = save;
      EXPECT_FALSE(bk.DoDelete());
      EXPECT_EQ(bk.ErrMsg, kDeleteFailed);
    }
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);

    EXPECT_EQ(ReadAll(save), "on disk");
    EXPECT_EQ(ReadAll(backup), "older backup");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
    ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
    EXPECT_EQ(ReadAll(save), "in memory");
  }
}

// The copy is made beside a held backup but cannot take its place: the old backup stays and the
// copy goes. A handle of this very process blocks a deletion as well as another process does.
TEST(SharingWin32, HeldBackUpIsNeitherReplacedNorDeleted) {
  ExpectCodePage932();
  TempDir dir;
  const std::string backup = dir.File("MIRUT01.BAK");
  WriteAll(dir.File("MIRUT01.DAT"), "save");
  WriteAll(backup, "older backup");
  {
    FileHolder other(backup);
    ASSERT_EQ(other.Start(), "held");
    TQevBackUpFile bk;
    bk.OrgFileName = dir.File("MIRUT01.DAT");
    EXPECT_FALSE(bk.DoBackUp());
    EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
  }
  HANDLE held = ::CreateFileA(backup.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TQevBackUpFile bk;
  bk.BackUpFileName = backup;
  EXPECT_FALSE(bk.DoDelete());
  EXPECT_EQ(bk.ErrMsg, kDeleteFailed);
  ::CloseHandle(held);
  EXPECT_EQ(ReadAll(backup), "older backup");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
  EXPECT_TRUE(bk.DoDelete());
}

// The copy is made beside the target and moved over it, which would "succeed" for a file and
// itself; the names are compared as the file system sees them.
TEST(SameFileWin32, CopyOntoItselfUnderAnotherNameFails) {
  TempDir dir;
  const std::string file = dir.File("MIRUT01.BAK");
  WriteAll(file, "the only copy");
  ASSERT_TRUE(::CreateHardLinkA(dir.File("HARD.BAK").c_str(), file.c_str(), nullptr));
  char saved[MAX_PATH + 1] = {};
  ASSERT_NE(::GetCurrentDirectoryA(sizeof saved, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().c_str()));
  const struct {
    std::string org, backup;
  } cases[] = {
      {"MIRUT01.BAK", ".\\MIRUT01.BAK"},
      {"MIRUT01.BAK", "mirut01.bak"},
      {file, "MIRUT01.BAK"},
      {file, dir.path() + "\\.\\MIRUT01.BAK"},
      {file, dir.path() + "/MIRUT01.BAK"},
      {file, dir.File("HARD.BAK")},
  };
  for (const auto& c : cases) {
    TQevBackUpFile bk;
    bk.OrgFileName = c.org;
    bk.BackUpFileName = c.backup;
    EXPECT_FALSE(bk.DoBackUp()) << c.org << " -> " << c.backup;
    EXPECT_EQ(bk.ErrMsg, NativeText("バックアップ処理でエラーが発生しました。"));
  }
  ::SetCurrentDirectoryA(saved);
  EXPECT_EQ(ReadAll(file), "the only copy");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"HARD.BAK", "MIRUT01.BAK"}));
}

// The new content is written beside the save and moved over it: what is left is the save alone,
// with its attributes but for read-only, and a relative name works as well as a full one.
TEST(SaveFileWin32, WriteLeavesOnlyTheSaveWithItsAttributes) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "old content that is longer");
  ASSERT_TRUE(::SetFileAttributesA(save.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  TQevFileDump image;
  Fill(image, "new");
  image.FileName = save;
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  EXPECT_EQ(ReadAll(save), "new");
  const DWORD attributes = ::GetFileAttributesA(save.c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);

  char saved[MAX_PATH + 1] = {};
  ASSERT_NE(::GetCurrentDirectoryA(sizeof saved, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().c_str()));
  image.FileName = "MIRUT02.DAT";
  const bool written = image.WriteFile();
  ::SetCurrentDirectoryA(saved);
  ASSERT_TRUE(written) << image.ErrMsg;
  EXPECT_EQ(ReadAll(dir.File("MIRUT02.DAT")), "new");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT", "MIRUT02.DAT"}));
}

namespace {

// Wine run as root ignores the read-only attribute (root may write any file); these cases then
// prove nothing. tools/test-win32.sh runs them once more as an unprivileged user, with
// MIRUT_REQUIRE_READ_ONLY set, and there they must run.
bool ReadOnlyIsEnforced(const std::string& readOnlyFile) {
  HANDLE h = ::CreateFileA(readOnlyFile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(h);
  return false;
}

#define SKIP_UNLESS_READ_ONLY_IS_ENFORCED(file)                                                \
  if (!ReadOnlyIsEnforced(file)) {                                                             \
    if (std::getenv("MIRUT_REQUIRE_READ_ONLY")) FAIL() << "read-only attribute not enforced"; \
    GTEST_SKIP() << "the read-only attribute is not enforced here (Wine run as root); "        \
                    "tools/test-win32.sh runs this case again as an unprivileged user";        \
  }

}  // namespace

TEST(ReadOnlyWin32, ReadOnlySaveIsReadButNotWritten) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "read only");
  ASSERT_TRUE(::SetFileAttributesA(save.c_str(), FILE_ATTRIBUTE_READONLY));
  SKIP_UNLESS_READ_ONLY_IS_ENFORCED(save);
  TQevFileDump image;
  image.FileName = save;
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  image.SetDataAsUChar('R', 0);
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, NativeText("ﾌｧｲﾙ ") + save + NativeText(" を作成できません"));
  EXPECT_EQ(ReadAll(save), "read only");
  EXPECT_TRUE(::GetFileAttributesA(save.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
}

// The copy takes over the source's read-only attribute, and is still flushed to disk and
// replaced by the next backup. (Windows refuses to replace a read-only file; Wine does not.)
TEST(ReadOnlyWin32, ReadOnlySaveGivesAReadOnlyBackUpThatTheNextBackUpReplaces) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string backup = dir.File("MIRUT01.BAK");
  WriteAll(save, "first");
  ASSERT_TRUE(::SetFileAttributesA(save.c_str(), FILE_ATTRIBUTE_READONLY));
  SKIP_UNLESS_READ_ONLY_IS_ENFORCED(save);
  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(ReadAll(backup), "first");
  EXPECT_TRUE(::GetFileAttributesA(backup.c_str()) & FILE_ATTRIBUTE_READONLY);

  ASSERT_TRUE(::SetFileAttributesA(save.c_str(), FILE_ATTRIBUTE_NORMAL));
  WriteAll(save, "second");
  ASSERT_TRUE(::SetFileAttributesA(save.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(ReadAll(backup), "second");
  EXPECT_TRUE(::GetFileAttributesA(backup.c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
}

// A folder that takes no new file (an unprivileged user's view of someone else's folder), with a
// save in it that may be written: no .BAK can be made and no temp file beside the save, so it can
// only be written in place, and only while a copy elsewhere (the history's) holds its bytes.
// Wine keeps no read-only attribute on folders; tools/test-win32.sh makes such a folder with
// the file system's permissions and names it in MIRUT_LOCKED_FOLDER.
TEST(ReadOnlyWin32, FolderThatTakesNoNewFileIsWrittenInPlaceOnlyUnderACopyElsewhere) {
  const char* locked = std::getenv("MIRUT_LOCKED_FOLDER");
  if (!locked) {
    if (std::getenv("MIRUT_REQUIRE_READ_ONLY")) FAIL() << "MIRUT_LOCKED_FOLDER is not set";
    GTEST_SKIP() << "needs a folder that takes no new file; tools/test-win32.sh makes one for "
                    "the run as an unprivileged user";
  }
  const std::string folder = locked;
  const std::string save = folder + "\\MIRUT01.DAT";
  const HANDLE probe = ::CreateFileA((folder + "\\probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    ::DeleteFileA((folder + "\\probe").c_str());
    if (std::getenv("MIRUT_REQUIRE_READ_ONLY")) FAIL() << "files can be created in " << folder;
    GTEST_SKIP() << "files can be created in " << folder << " (run as root)";
  }
  const std::string old = mirut::test::PatternBytes(9642);
  const std::string next(9642, 'N');
  WriteAll(save, old);

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
  TQevFileDump image;
  Fill(image, next);
  image.FileName = save;
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, kFile + save + kCannotCreate);
  EXPECT_TRUE(ReadAll(save) == old);

  using mirut::platform::FileStatus;
  const auto write = [&](const std::string& bytes, const std::vector<std::string>& copies) {
    return mirut::platform::WriteWholeFile(
        save, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), copies);
  };
  TempDir history;
  const std::string copy = history.File("MIRUT01.DAT");
  WriteAll(copy, old);
  EXPECT_EQ(write(next, {bk.BackUpFileName, copy}), FileStatus::kOk);
  EXPECT_TRUE(ReadAll(save) == next);
  EXPECT_EQ(write("newer", {copy}), FileStatus::kCannotCreate);  // the copy is of the old save
  EXPECT_TRUE(ReadAll(save) == next);

  // The copy back goes in place as well.
  bk.BackUpFileName = copy;
  EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
  EXPECT_TRUE(ReadAll(save) == old);
  EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.DAT"}));
}

namespace {

using mirut::platform::win32::FileIoHooks;
using mirut::platform::win32::SaveFileIo;
using mirut::test::HooksGuard;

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
BOOL WINAPI WriteFailsAfterAPart(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls++ == 0) return ::WriteFile(h, data, size / 2, done, o);
  ::SetLastError(ERROR_DISK_FULL);
  return FALSE;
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

}  // namespace

// Whatever part of the write fails, the save on disk keeps its previous content whole, a new
// file is not left behind, and nothing is left beside either.
TEST(DiskFailuresWin32, FailedWriteIsReportedAndLeavesTheSaveAsItWas) {
  const struct {
    const char* what;
    void (*fail)(FileIoHooks&);
  } cases[] = {
      {"flush", [](FileIoHooks& h) { h.flush = FlushFails; }},
      {"close", [](FileIoHooks& h) { h.close = CloseFails; }},
      {"no progress", [](FileIoHooks& h) { h.write = WriteMakesNoProgress; }},
      {"disk full after a part", [](FileIoHooks& h) { h.write = WriteFailsAfterAPart; }},
  };
  const std::string old = mirut::test::PatternBytes(9642);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteAll(dir.File("MIRUT01.DAT"), old);
    TQevFileDump image;
    Fill(image, std::string(9642, 'N'));
    HooksGuard guard;
    calls = 0;
    c.fail(SaveFileIo());
    image.FileName = dir.File("MIRUT01.DAT");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, NativeText("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"));
    image.FileName = dir.File("NEW.DAT");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_TRUE(ReadAll(dir.File("MIRUT01.DAT")) == old);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
  }
}

// A half-read image that the editors then wrote back would spoil the save; the loaded one stays.
TEST(DiskFailuresWin32, FailedReadKeepsThePreviousImage) {
  const struct {
    const char* what;
    BOOL(WINAPI* read)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  } cases[] = {
      {"file ends early", ReadEndsEarly},
      {"device error after a part", ReadFailsAfterAPart},
  };
  TempDir dir;
  WriteAll(dir.File("old.dat"), mirut::test::PatternBytes(9642));
  WriteAll(dir.File("new.dat"), std::string(12000, 'N'));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TQevFileDump image;
    image.FileName = dir.File("old.dat");
    ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
    image.SetDataAsUShort(0x1234, 4);
    const std::string before = ImageBytes(image);
    HooksGuard guard;
    calls = 0;
    SaveFileIo().read = c.read;
    image.FileName = dir.File("new.dat");
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, NativeText("ｽﾄﾘｰﾑからの読み込みｴﾗｰ"));
    EXPECT_TRUE(ImageBytes(image) == before);
  }
}
