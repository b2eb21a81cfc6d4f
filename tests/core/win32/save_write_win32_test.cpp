// A save written while the game saves too: whatever the write replaces is kept, bytes the write
// may not replace are put back and kept, a move that fails claims nothing, and a save that a
// kill left under its aside name is found again.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/win32/file_io_hooks.h"
#include "platform/win32/file_util.h"
#include "support/image.h"
#include "support/restore.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"
#include "support/win32_text.h"

using namespace mirut::test;
using mirut::platform::FileStatus;
using mirut::platform::ReadWholeFile;
using mirut::platform::SaveWriteGuard;
using mirut::platform::SaveWriteResult;
using mirut::platform::WriteSaveFile;
using mirut::platform::win32::SaveMove;
using mirut::platform::win32::SavePause;
using mirut::platform::win32::SaveWriteSteps;

namespace {

const std::string kOld = "what the editor read";
const std::string kNew = "what the editor writes";
const std::string kGame = "what the game saved";
const std::string kGameAgain = "what the game saved once more";

// A save in a folder of its own, a history in another, and a guard that lets the write replace
// only what the editor read.
struct Scene {
  TempDir dir;
  TempDir history;
  std::string save = dir.File("MIRUT01.DAT");
  int copies = 0;
  std::string accepted = kOld;

  Scene() { WriteAll(save, kOld); }

  SaveWriteGuard Guard() {
    SaveWriteGuard guard;
    guard.mayReplace = [this](const unsigned char* data, std::size_t size) {
      return std::string(reinterpret_cast<const char*>(data), size) == accepted;
    };
    guard.copyName = [this] { return history.File("COPY" + std::to_string(++copies) + ".DAT"); };
    return guard;
  }
  SaveWriteResult Write(const std::string& bytes = kNew) {
    return WriteSaveFile(save, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         Guard());
  }
  // The contents of the history's copies.
  std::multiset<std::string> History() const {
    std::multiset<std::string> found;
    for (const std::string& name : Names(history.path())) found.insert(ReadAll(history.File(name)));
    return found;
  }
  std::set<std::string> Folder() const { return Names(dir.path()); }
};

// The game replaces the save as it does: a new file moved over it.
void GameReplaces(const std::string& save, const std::string& bytes) {
  const std::string temp = save + ".game";
  WriteAll(temp, bytes);
  EXPECT_TRUE(::MoveFileExW(ToUtf16(temp).c_str(), ToUtf16(save).c_str(), MOVEFILE_REPLACE_EXISTING))
      << ::GetLastError();
}
// The game rewrites the save where it is (creating it when it is missing).
void GameRewrites(const std::string& save, const std::string& bytes) {
  HANDLE h = ::CreateFileW(ToUtf16(save).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD done = 0;
  EXPECT_TRUE(::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
  EXPECT_TRUE(::SetEndOfFile(h));
  ::CloseHandle(h);
}

using GameSave = void (*)(const std::string&, const std::string&);

// The save that a write to fail goes to, found by its file index, and how it fails: half of the
// first write goes through, then the disk fails for good, or only once.
std::optional<std::pair<DWORD, ULONGLONG>> failingFile;
bool failsForGood = true;
int writesToIt = 0;
BOOL WINAPI SaveWriteFailsAfterAPart(HANDLE h, LPCVOID data, DWORD size, LPDWORD done,
                                     LPOVERLAPPED o) {
  BY_HANDLE_FILE_INFORMATION info{};
  const bool save = ::GetFileInformationByHandle(h, &info) && failingFile &&
                    failingFile->first == info.dwVolumeSerialNumber &&
                    failingFile->second == ((ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow);
  if (!save) return ::WriteFile(h, data, size, done, o);
  const int call = writesToIt++;
  if (call == 0) return ::WriteFile(h, data, size / 2, done, o);
  if (call == 1 || failsForGood) {
    *done = 0;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  return ::WriteFile(h, data, size, done, o);
}

bool RealMove(SaveMove, HANDLE file, const std::string& to) {
  return mirut::platform::win32::RenameOpenFile(file, to);
}

}  // namespace

// The game saves at a moment of the write: its bytes stand at the path afterwards, what the
// editor read is not lost either, the editor's bytes are claimed nowhere, and no temp is left.
TEST(SaveWriteRaceWin32, GameSavingDuringTheWriteIsNeverOverwritten) {
  const struct {
    const char* what;
    GameSave game;
  } games[] = {{"the game replaces the save", GameReplaces},
               {"the game rewrites the save in place", GameRewrites}};
  for (const auto& g : games) {
    for (const SavePause at : {SavePause::kTempFlushed, SavePause::kMovedAside}) {
      SCOPED_TRACE(std::string(g.what) + (at == SavePause::kTempFlushed ? ", temp flushed"
                                                                         : ", moved aside"));
      Scene s;
      const Restore<mirut::platform::win32::SaveWriteHooks> hooks(SaveWriteSteps());
      int paused = 0;
      SaveWriteSteps().pause = [&](SavePause p, const std::string& path) {
        if (p != at) return;
        ++paused;
        EXPECT_EQ(path, s.save);
        g.game(s.save, kGame);
      };
      const SaveWriteResult r = s.Write();
      EXPECT_EQ(paused, 1);
      EXPECT_EQ(r.status, FileStatus::kChangedOnDisk);
      EXPECT_EQ(ReadAll(s.save), kGame);
      EXPECT_TRUE(s.History().count(kGame)) << "the game's bytes have a copy";
      if (at == SavePause::kMovedAside) {
        EXPECT_TRUE(s.History().count(kOld));
      }
      EXPECT_FALSE(s.History().count(kNew));
      EXPECT_FALSE(r.keepFailed);
      ASSERT_FALSE(r.kept.empty());
      for (const auto& kept : r.kept) EXPECT_NE(ReadAll(kept.path), kNew);
      EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
    }
  }
}

// Refused bytes are put back; a second game save landing right after that stays at the path,
// and the first one is in the history, marked as not replaced.
TEST(SaveWriteRaceWin32, SecondGameSaveAfterTheMoveBackIsKept) {
  Scene s;
  const Restore<mirut::platform::win32::SaveWriteHooks> hooks(SaveWriteSteps());
  SaveWriteSteps().pause = [&](SavePause p, const std::string&) {
    if (p == SavePause::kTempFlushed) GameReplaces(s.save, kGame);
    if (p == SavePause::kMovedBack) GameReplaces(s.save, kGameAgain);
  };
  const SaveWriteResult r = s.Write();
  EXPECT_EQ(r.status, FileStatus::kChangedOnDisk);
  EXPECT_EQ(ReadAll(s.save), kGameAgain);
  ASSERT_EQ(r.kept.size(), 1u);
  EXPECT_FALSE(r.kept[0].replaced);
  EXPECT_EQ(ReadAll(r.kept[0].path), kGame);
  EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
}

// Without a race the new bytes stand at the path and what they replaced is in the history.
TEST(SaveWriteRaceWin32, AcceptedWriteKeepsWhatItReplaced) {
  Scene s;
  const SaveWriteResult r = s.Write();
  EXPECT_EQ(r.status, FileStatus::kOk);
  EXPECT_EQ(ReadAll(s.save), kNew);
  ASSERT_EQ(r.kept.size(), 1u);
  EXPECT_TRUE(r.kept[0].replaced);
  EXPECT_EQ(ReadAll(r.kept[0].path), kOld);
  EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
}

// Each move failing with each error: the save holds what it held (or, for a move to the
// history, the new bytes with the old ones still copied there), and nothing is claimed that
// did not happen.
TEST(SaveWriteMovesWin32, FailingMoveLeavesTheSaveIntactAndClaimsNothing) {
  for (const DWORD error : {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_ACCESS_DENIED},
                            DWORD{ERROR_DISK_FULL}}) {
    for (const SaveMove failing : {SaveMove::kAside, SaveMove::kIn, SaveMove::kHistory}) {
      SCOPED_TRACE("error " + std::to_string(error) + ", move " +
                   std::to_string(static_cast<int>(failing)));
      Scene s;
      const Restore<mirut::platform::win32::SaveWriteHooks> hooks(SaveWriteSteps());
      SaveWriteSteps().move = [&](SaveMove m, HANDLE file, const std::string& to) {
        if (m != failing) return RealMove(m, file, to);
        ::SetLastError(error);
        return false;
      };
      const SaveWriteResult r = s.Write();
      if (failing == SaveMove::kHistory) {
        // The history lies on another volume as far as the write can tell: it copies instead.
        EXPECT_EQ(r.status, FileStatus::kOk);
        EXPECT_EQ(ReadAll(s.save), kNew);
        EXPECT_TRUE(s.History().count(kOld));
        EXPECT_FALSE(r.keepFailed);
      } else {
        EXPECT_NE(r.status, FileStatus::kOk);
        EXPECT_NE(r.status, FileStatus::kChangedOnDisk);
        EXPECT_EQ(ReadAll(s.save), kOld);
        for (const auto& kept : r.kept) EXPECT_EQ(ReadAll(kept.path), kOld);
      }
      EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
    }
  }
}

// A disk that fails while the new file is written, or while the save moved aside is read back
// for its check: the save is back at its path as it was, and nothing is left beside it.
TEST(SaveWriteMovesWin32, FailingDiskLeavesTheSaveIntact) {
  using mirut::platform::win32::FileIoHooks;
  const struct {
    const char* what;
    void (*fail)(FileIoHooks&);
    FileStatus status;
  } cases[] = {
      {"the write of the new file",
       [](FileIoHooks& h) {
         h.write = [](HANDLE, LPCVOID, DWORD, LPDWORD done, LPOVERLAPPED) -> BOOL {
           *done = 0;
           ::SetLastError(ERROR_DISK_FULL);
           return FALSE;
         };
       },
       FileStatus::kWriteError},
      {"its flush",
       [](FileIoHooks& h) {
         h.flush = [](HANDLE) -> BOOL {
           ::SetLastError(ERROR_IO_DEVICE);
           return FALSE;
         };
       },
       FileStatus::kWriteError},
      {"the read of the save moved aside",
       [](FileIoHooks& h) {
         h.read = [](HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED) -> BOOL {
           *done = 0;
           ::SetLastError(ERROR_CRC);
           return FALSE;
         };
       },
       FileStatus::kReadError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scene s;
    const Restore<mirut::platform::win32::FileIoHooks> hooks(mirut::platform::win32::SaveFileIo());
    c.fail(mirut::platform::win32::SaveFileIo());
    const SaveWriteResult r = s.Write();
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(ReadAll(s.save), kOld);
    EXPECT_TRUE(r.kept.empty());
    EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
  }
}

// Refused bytes whose move back fails stay under the aside name, with a copy in the history;
// the next read of the save puts them back at its path.
TEST(SaveWriteMovesWin32, FailedMoveBackIsUndoneByTheNextRead) {
  Scene s;
  {
    const Restore<mirut::platform::win32::SaveWriteHooks> hooks(SaveWriteSteps());
    SaveWriteSteps().pause = [&](SavePause p, const std::string&) {
      if (p == SavePause::kTempFlushed) GameReplaces(s.save, kGame);
    };
    SaveWriteSteps().move = [&](SaveMove m, HANDLE file, const std::string& to) {
      if (m != SaveMove::kBack) return RealMove(m, file, to);
      ::SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    };
    const SaveWriteResult r = s.Write();
    EXPECT_EQ(r.status, FileStatus::kChangedOnDisk);
    EXPECT_TRUE(s.History().count(kGame));
  }
  std::vector<unsigned char> read;
  ASSERT_EQ(ReadWholeFile(s.save, read), FileStatus::kOk);
  EXPECT_EQ(std::string(read.begin(), read.end()), kGame);
  EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
}

// A kill between the two moves leaves the save under its aside name. The next write puts it
// back when nothing stands at the path, or keeps it in the history when something does; it
// never deletes it, and leaves no temp.
TEST(SaveWriteRecoveryWin32, SaveLeftAsideByAKillIsRestoredOrKept) {
  const std::string aside = "~mirut_e-0123456789ABCDEF.old.MIRUT01.DAT.tmp";
  {
    SCOPED_TRACE("nothing at the path");
    Scene s;
    ASSERT_TRUE(::DeleteFileW(ToUtf16(s.save).c_str()));
    WriteAll(s.dir.File(aside), kOld);
    WriteAll(s.dir.File("~mirut_e-FEDCBA9876543210.new.tmp"), "half a new save");
    const SaveWriteResult r = s.Write();
    EXPECT_EQ(r.status, FileStatus::kOk);
    EXPECT_EQ(ReadAll(s.save), kNew);
    EXPECT_TRUE(s.History().count(kOld));
    EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
  }
  {
    SCOPED_TRACE("the game saved since");
    Scene s;
    WriteAll(s.dir.File(aside), "the save before the kill");
    const SaveWriteResult r = s.Write();
    EXPECT_EQ(r.status, FileStatus::kOk);
    EXPECT_EQ(ReadAll(s.save), kNew);
    EXPECT_TRUE(s.History().count("the save before the kill"));
    EXPECT_TRUE(s.History().count(kOld));
    EXPECT_EQ(s.Folder(), (std::set<std::string>{"MIRUT01.DAT"}));
  }
  {
    SCOPED_TRACE("the aside of another save");
    Scene s;
    const std::string other = "~mirut_e-0123456789ABCDEF.old.MIRUT02.DAT.tmp";
    WriteAll(s.dir.File(other), "another save's");
    EXPECT_EQ(s.Write().status, FileStatus::kOk);
    EXPECT_EQ(ReadAll(s.dir.File(other)), "another save's");
  }
}

// A user's files that look like temps of older versions, or like ours in part, are not touched
// by the write's clean-up in the save's folder nor in the history's.
TEST(SaveWriteRecoveryWin32, UsersFilesNamedLikeOldTempsSurvive) {
  const char* const kUsers[] = {"~mirut_e-0123ABCD.tmp", "~mirut_e-0123456789ABCDEF.tmp",
                                "~mirut_e-0123456789abcdef.new.tmp", ".mirut_e-a1B2c3",
                                "~mirut_e-0123456789ABCDEF.old..tmp"};
  Scene s;
  for (const char* name : kUsers) {
    WriteAll(s.dir.File(name), name);
    WriteAll(s.history.File(name), name);
  }
  WriteAll(s.history.File("~mirut_e-0000000000000000.new.tmp"), "stale");
  EXPECT_EQ(s.Write().status, FileStatus::kOk);
  for (const char* name : kUsers) {
    EXPECT_EQ(ReadAll(s.dir.File(name)), name);
    EXPECT_EQ(ReadAll(s.history.File(name)), name);
  }
  EXPECT_FALSE(Names(s.history.path()).count("~mirut_e-0000000000000000.new.tmp"));
}

// A save with a second name is written in place: what it holds is checked first, refused bytes
// are kept and left alone, accepted ones are kept in the history, which covers the write.
TEST(SaveWriteInPlaceWin32, InPlaceWriteChecksWhatItReplacesAndKeepsIt) {
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "the bytes the editor read" : "bytes the game saved");
    Scene s;
    const LinkedSave linked(kOld);
    s.save = linked.save;
    if (!accepted) s.accepted = kGame;
    const auto before = FileId(s.save);
    const SaveWriteResult r = s.Write();
    EXPECT_EQ(r.status, accepted ? FileStatus::kOk : FileStatus::kChangedOnDisk);
    EXPECT_EQ(ReadAll(s.save), accepted ? kNew : kOld);
    EXPECT_EQ(ReadAll(linked.link), ReadAll(s.save)) << "one file with two names";
    EXPECT_EQ(FileId(s.save), before);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_EQ(r.kept[0].replaced, accepted);
    EXPECT_EQ(ReadAll(r.kept[0].path), kOld);
  }
}

// An in-place write that fails half way writes the old bytes back; where even that fails, the
// result names the copy that holds them.
TEST(SaveWriteInPlaceWin32, FailedInPlaceWriteNamesTheCopyWhenTheOldBytesCannotGoBack) {
  for (const bool forGood : {false, true}) {
    SCOPED_TRACE(forGood ? "the disk fails for good" : "the disk fails once");
    Scene s;
    const LinkedSave linked(PatternBytes(9642));
    s.save = linked.save;
    s.accepted = PatternBytes(9642);
    failingFile = FileId(s.save);
    failsForGood = forGood;
    writesToIt = 0;
    const Restore<mirut::platform::win32::FileIoHooks> hooks(mirut::platform::win32::SaveFileIo());
    mirut::platform::win32::SaveFileIo().write = SaveWriteFailsAfterAPart;
    const SaveWriteResult r = s.Write(std::string(9642, 'N'));
    EXPECT_EQ(r.status, FileStatus::kWriteError);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_TRUE(ReadAll(r.kept[0].path) == PatternBytes(9642));
    if (forGood) {
      EXPECT_EQ(r.oldBytesAt, r.kept[0].path);
    } else {
      EXPECT_EQ(r.oldBytesAt, "");
      EXPECT_TRUE(ReadAll(s.save) == PatternBytes(9642));
    }
  }
}
