// Read-only files and folders on Windows, as an unprivileged user sees them: a read-only save is
// read but not written, its backup is read-only too and still replaced, and a folder that takes
// no new file gets its save written in place only under a copy elsewhere.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;

namespace {

// Wine run as root ignores the read-only attribute (root may write any file); these cases then
// prove nothing. tools/test-win32.sh runs them once more as an unprivileged user, with
// MIRUT_REQUIRE_READ_ONLY set, and there they must run.
bool ReadOnlyIsEnforced(const std::string& readOnlyFile) {
  HANDLE h = ::CreateFileW(ToUtf16(readOnlyFile).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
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
  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_READONLY));
  SKIP_UNLESS_READ_ONLY_IS_ENFORCED(save);
  TQevFileDump image;
  image.FileName = save;
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  image.SetDataAsUChar('R', 0);
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, CannotCreate(save));
  EXPECT_EQ(ReadAll(save), "read only");
  EXPECT_TRUE(::GetFileAttributesW(ToUtf16(save).c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
}

// The copy takes over the source's read-only attribute, and is still flushed to disk and
// replaced by the next backup. (Windows refuses to replace a read-only file; Wine does not.)
TEST(ReadOnlyWin32, ReadOnlySaveGivesAReadOnlyBackUpThatTheNextBackUpReplaces) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string backup = dir.File("MIRUT01.BAK");
  WriteAll(save, "first");
  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_READONLY));
  SKIP_UNLESS_READ_ONLY_IS_ENFORCED(save);
  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(ReadAll(backup), "first");
  EXPECT_TRUE(::GetFileAttributesW(ToUtf16(backup).c_str()) & FILE_ATTRIBUTE_READONLY);

  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_NORMAL));
  WriteAll(save, "second");
  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(ReadAll(backup), "second");
  EXPECT_TRUE(::GetFileAttributesW(ToUtf16(backup).c_str()) & FILE_ATTRIBUTE_READONLY);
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
  const HANDLE probe = ::CreateFileW(ToUtf16(folder + "\\probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    ::DeleteFileW(ToUtf16(folder + "\\probe").c_str());
    if (std::getenv("MIRUT_REQUIRE_READ_ONLY")) FAIL() << "files can be created in " << folder;
    GTEST_SKIP() << "files can be created in " << folder << " (run as root)";
  }
  const std::string old = PatternBytes(9642);
  const std::string next(9642, 'N');
  WriteAll(save, old);

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
  ExpectAnUncoveredWriteRefused(save, next);

  using mirut::platform::FileStatus;
  TempDir history;
  const std::string copy = history.File("MIRUT01.DAT");
  WriteAll(copy, old);
  EXPECT_EQ(WriteWhole(save, next, {bk.BackUpFileName, copy}), FileStatus::kOk);
  EXPECT_TRUE(ReadAll(save) == next);
  EXPECT_EQ(WriteWhole(save, "newer", {copy}), FileStatus::kCannotCreate);  // the copy is of the old save
  EXPECT_TRUE(ReadAll(save) == next);

  // The copy back goes in place as well.
  bk.BackUpFileName = copy;
  EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
  EXPECT_TRUE(ReadAll(save) == old);
  EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.DAT"}));
}
