// What a save is on Windows and what its write leaves: the save alone, with its attributes, also
// under a relative name; devices and pipes refused before a byte passes; the program's own stale
// temp files removed, and only those nobody holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/file_access.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;

// The new content is written beside the save and moved over it: what is left is the save alone,
// with its attributes but for read-only, and a relative name works as well as a full one.
TEST(SaveFileWin32, WriteLeavesOnlyTheSaveWithItsAttributes) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "old content that is longer");
  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  TQevFileDump image;
  Fill(image, "new");
  image.FileName = save;
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  EXPECT_EQ(ReadAll(save), "new");
  const DWORD attributes = ::GetFileAttributesW(ToUtf16(save).c_str());
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);

  wchar_t saved[MAX_PATH + 1] = {};
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToUtf16(dir.path()).c_str()));
  image.FileName = "MIRUT02.DAT";
  const bool written = image.WriteFile();
  ::SetCurrentDirectoryW(saved);
  ASSERT_TRUE(written) << image.ErrMsg;
  EXPECT_EQ(ReadAll(dir.File("MIRUT02.DAT")), "new");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT", "MIRUT02.DAT"}));
}

// Only a regular file is a save. A device swallows what is written and reads as nothing; a pipe
// blocks a reader until someone writes. Each is refused with the designed text before a byte
// goes to it, and nothing is copied to or from one.
TEST(OnlyRegularFilesWin32, DevicesAndPipesAreRefusedWithoutABytePassing) {
  const std::string pipe = "\\\\.\\pipe\\mirut_e-test-" + std::to_string(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeW(ToUtf16(pipe).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                     PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"the null device", "NUL"},
      {"the null device by its device path", "\\\\.\\NUL"},
      {"the console", "CON"},
      {"a named pipe with a waiting server", pipe},
  };
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "the save");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TQevFileDump image;
    Fill(image, "in memory");
    image.FileName = c.name;
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, CannotOpen(c.name));
    EXPECT_EQ(ImageBytes(image), "in memory");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, CannotCreate(c.name));
    EXPECT_FALSE(mirut::platform::IsRegularFile(c.name));

    TQevBackUpFile from;
    from.OrgFileName = c.name;
    from.BackUpFileName = dir.File("MIRUT01.BAK");
    EXPECT_FALSE(from.DoBackUp());
    EXPECT_EQ(from.ErrMsg, kBackUpFailed);
    TQevBackUpFile to;
    to.OrgFileName = save;
    to.BackUpFileName = c.name;
    EXPECT_FALSE(to.DoBackUp());
    EXPECT_EQ(to.ErrMsg, kBackUpFailed);
  }
  DWORD waiting = 0;
  EXPECT_TRUE(::PeekNamedPipe(server, nullptr, 0, nullptr, &waiting, nullptr) ||
              ::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_PIPE_LISTENING);
  EXPECT_EQ(waiting, 0u) << "bytes reached the pipe";
  ::CloseHandle(server);
  EXPECT_EQ(ReadAll(save), "the save");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
}

// Temp files that a program left when it ended before removing them are removed by the next
// write or copy in their folder, but only the program's own, and only those nobody holds.
TEST(StaleTempsWin32, OnlyTheProgramsOwnTempFilesThatNobodyHoldsAreRemoved) {
  const char* const kStale = "~mirut_e-0123456789ABCDEF.new.tmp";
  const char* const kHeld = "~mirut_e-89ABCDEF01234567.new.tmp";
  // Among them the form of earlier versions, which a person may have given a file of their own.
  const char* const kOthers[] = {
      "~mirut_e-4567abcd4567abcd.new.tmp", "~mirut_e-0123456789ABCDE.new.tmp",
      "~mirut_e-0123456789ABCDEF0.new.tmp", "~mirut_e-0123456789ABCDEG.new.tmp",
      "~mirut_e-0123456789ABCDEF.new.tmp.txt", "~mirut_e-0123456789ABCDEF.tmp",
      "~MIRUT_E-FEDCBA9876543210.NEW.TMP", "~mirut_e-0123ABCD.tmp", "mir1A2B.tmp",
  };
  const struct {
    const char* what;
    void (*run)(const std::string& save);
  } cases[] = {
      {"a write of the save",
       [](const std::string& save) {
         TQevFileDump image;
         Fill(image, "new");
         image.FileName = save;
         EXPECT_TRUE(image.WriteFile()) << image.ErrMsg;
       }},
      {"a backup copy beside it",
       [](const std::string& save) {
         TQevBackUpFile bk;
         bk.OrgFileName = save;
         EXPECT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    WriteAll(save, "old");
    WriteAll(dir.File(kStale), "left by a program that was ended");
    WriteAll(dir.File(kHeld), "in use");
    for (const char* other : kOthers) WriteAll(dir.File(other), other);
    EXPECT_TRUE(::CreateDirectoryW(ToUtf16(dir.File("~mirut_e-0000000000000000.new.tmp")).c_str(), nullptr));
    {
      FileHolder holder(dir.File(kHeld));
      EXPECT_EQ(holder.Start(), "held");
      c.run(save);
      EXPECT_EQ(::GetFileAttributesW(ToUtf16(dir.File(kStale)).c_str()), INVALID_FILE_ATTRIBUTES);
      for (const char* other : kOthers) EXPECT_EQ(ReadAll(dir.File(other)), other);
      EXPECT_TRUE(Names(dir.path()).count("~mirut_e-0000000000000000.new.tmp"));
    }
    EXPECT_EQ(ReadAll(dir.File(kHeld)), "in use");
    c.run(save);  // released: now it is stale too
    EXPECT_EQ(::GetFileAttributesW(ToUtf16(dir.File(kHeld)).c_str()), INVALID_FILE_ATTRIBUTES);
  }
}
