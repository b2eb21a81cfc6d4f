// One file reached otherwise on Windows: held by another process without sharing or with it, held
// by this one, or named twice (another case, a relative form, a hard link). Nothing is read
// half, written, copied onto itself or deleted, and nothing is left beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;

// Another program holding the save (the game, another editor): nothing may read it half, write
// it, copy it or delete it, and nothing may be left beside it. The open without sharing fails
// also when the other program allows sharing: it has the file open.
TEST(SharingWin32, FileHeldByAnotherProcessIsNeitherReadWrittenCopiedNorDeleted) {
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
    if (other.Start() != "held") {
      ADD_FAILURE() << "the other process does not hold the save";
      continue;
    }
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, CannotOpen(save));
    EXPECT_EQ(ImageBytes(image), "in memory");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, CannotCreate(save));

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
    EXPECT_TRUE(image.WriteFile()) << image.ErrMsg;
    EXPECT_EQ(ReadAll(save), "in memory");
  }
}

// The copy is made beside a held backup but cannot take its place: the old backup stays and the
// copy goes. A handle of this very process blocks a deletion as well as another process does.
TEST(SharingWin32, HeldBackUpIsNeitherReplacedNorDeleted) {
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
  HANDLE held = ::CreateFileW(ToUtf16(backup).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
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
  ASSERT_TRUE(::CreateHardLinkW(ToUtf16(dir.File("HARD.BAK")).c_str(), ToUtf16(file).c_str(), nullptr));
  wchar_t saved[MAX_PATH + 1] = {};
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToUtf16(dir.path()).c_str()));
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
    EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
  }
  ::SetCurrentDirectoryW(saved);
  EXPECT_EQ(ReadAll(file), "the only copy");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"HARD.BAK", "MIRUT01.BAK"}));
}
