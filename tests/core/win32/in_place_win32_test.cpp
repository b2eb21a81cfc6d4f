// Writes in place on Windows, where a move would part a save from its second name or the temp
// file cannot be made like the save: only while a copy holds exactly the save's bytes, and the
// file stays the same file with all its names and attributes.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/win32/file_io_hooks.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/param_name.h"
#include "support/restore.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::platform::FileStatus;

namespace {

BOOL WINAPI SetInfoFails(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) {
  ::SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

struct CopyCase {
  const char* what;
  std::size_t size;  // of the new content
  bool covered;
  std::string (*copy)(LinkedSave&, const std::string& old);
};

const CopyCase kCopies[] = {
    {"covered by the .BAK", 9642, true,
     [](LinkedSave& s, const std::string& o) { return WriteAll(s.backup, o), s.backup; }},
    {"covered, the save grows", 12000, true,
     [](LinkedSave& s, const std::string& o) { return WriteAll(s.backup, o), s.backup; }},
    {"covered, the save shrinks", 100, true,
     [](LinkedSave& s, const std::string& o) { return WriteAll(s.backup, o), s.backup; }},
    {"the save's other name", 9642, false, [](LinkedSave& s, const std::string&) { return s.link; }},
    {"a copy that differs in its last byte", 9642, false,
     [](LinkedSave& s, const std::string& o) {
       return WriteAll(s.backup, o.substr(0, o.size() - 1) + "x"), s.backup;
     }},
    {"a copy one byte short", 9642, false,
     [](LinkedSave& s, const std::string& o) {
       return WriteAll(s.backup, o.substr(0, o.size() - 1)), s.backup;
     }},
    {"no such copy", 9642, false, [](LinkedSave& s, const std::string&) { return s.backup; }},
    {"a folder", 9642, false, [](LinkedSave& s, const std::string&) { return s.dir.path(); }},
    {"the null device", 9642, false, [](LinkedSave&, const std::string&) { return std::string("NUL"); }},
};

class CopyRow : public ::testing::TestWithParam<CopyCase> {};

}  // namespace

// The write goes where the save is only when one of the copies offered holds exactly what the
// save holds right then. The save's other name, a copy that differs, a folder and a device do
// not count; the save is then left as it was.
TEST_P(CopyRow, SaveWithASecondNameIsWrittenInPlaceOnlyWhenACopyHoldsItsBytes) {
  const CopyCase& c = GetParam();
  const std::string old = PatternBytes(9642);
  LinkedSave s(old);
  const std::string copy = c.copy(s, old);
  const std::set<std::string> names = Names(s.dir.path());
  const auto before = FileId(s.save);
  const std::string next = PatternBytes(c.size + 7).substr(7);
  EXPECT_EQ(WriteWhole(s.save, next, {copy}), c.covered ? FileStatus::kOk : FileStatus::kCannotCreate);
  EXPECT_TRUE(ReadAll(s.save) == (c.covered ? next : old));
  EXPECT_TRUE(ReadAll(s.link) == ReadAll(s.save));  // still one file
  EXPECT_EQ(FileId(s.save), before);
  EXPECT_EQ(Names(s.dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(InPlaceWin32, CopyRow, ::testing::ValuesIn(kCopies),
                         [](const auto& info) { return TestName(info.param.what); });

// A copy that another program holds does not count either; one copied back onto the save goes
// in place.
TEST(InPlaceWin32, ACopyAnotherProgramHoldsCoversNothingAndARestoreGoesInPlace) {
  const std::string old = PatternBytes(9642);
  // Another program holds the only copy: it cannot be read to be compared.
  LinkedSave s(old);
  WriteAll(s.backup, old);
  FileHolder other(s.backup);
  ASSERT_EQ(other.Start(), "held");
  EXPECT_EQ(WriteWhole(s.save, "new", {s.backup}), FileStatus::kCannotCreate);
  EXPECT_TRUE(ReadAll(s.save) == old);
  // Without a copy the editors' write reports that the file cannot be created.
  ExpectAnUncoveredWriteRefused(s.save, "new");
  other.CloseInput();
  EXPECT_EQ(other.Wait(), 0);

  // A copy back onto a save with a second name goes in place too: both names get the bytes.
  const auto before = FileId(s.save);
  ASSERT_EQ(WriteWhole(s.save, "new", {s.backup}), FileStatus::kOk);
  TQevBackUpFile bk;
  bk.OrgFileName = s.save;
  bk.BackUpFileName = s.backup;
  EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
  EXPECT_TRUE(ReadAll(s.link) == old);
  EXPECT_EQ(FileId(s.save), before);
  EXPECT_EQ(Names(s.dir.path()), (std::set<std::string>{"LINK.DAT", "MIRUT01.BAK", "MIRUT01.DAT"}));
}

// A file system that keeps no attributes on a new file: the temp file cannot be made like the
// save (hidden here), so the save is written in place under its copy instead of not at all.
TEST(InPlaceWin32, TempFileThatCannotTakeTheSavesAttributesGivesWayToTheInPlaceWrite) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string old = PatternBytes(9642);
  WriteAll(save, old);
  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_HIDDEN));
  const auto before = FileId(save);
  const Restore hooks(mirut::platform::win32::SaveFileIo());
  mirut::platform::win32::SaveFileIo().setInfo = SetInfoFails;
  ExpectAnUncoveredWriteRefused(save, "new");

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(WriteWhole(save, "new", {bk.BackUpFileName}), FileStatus::kOk);
  EXPECT_EQ(ReadAll(save), "new");
  EXPECT_TRUE(ReadAll(bk.BackUpFileName) == old);
  EXPECT_EQ(FileId(save), before);
  EXPECT_TRUE(::GetFileAttributesW(ToUtf16(save).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
}
