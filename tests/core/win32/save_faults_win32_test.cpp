// Faults around a write on Windows: deep folders named in code page 932, where a path has up to
// twice as many bytes as characters; devices and pipes given as the save; saves that a move would
// change, written in place only under a copy; a disk that fails half way; temp files left behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/file_access.h"
#include "platform/native_text.h"
#include "platform/win32/file_io_hooks.h"
#include "support/image.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::NativeText;
using mirut::test::ExpectCodePage932;
using mirut::test::Fill;
using mirut::test::ImageBytes;
using mirut::test::Names;
using mirut::test::PatternBytes;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace {

std::string CannotOpen(const std::string& name) {
  return NativeText("ﾌｧｲﾙ ") + name + NativeText(" は開けません");
}
std::string CannotCreate(const std::string& name) {
  return NativeText("ﾌｧｲﾙ ") + name + NativeText(" を作成できません");
}

// Double-byte characters of code page 932, several with '\' as their trail byte: ソ表能ア.
std::string Cp932Text(std::size_t bytes) {
  static const char kChars[] = "\x83\x5C\x95\x5C\x94\x5C\x83\x41";
  std::string text(bytes % 2, 'x');
  for (std::size_t i = 0; text.size() < bytes; i = (i + 2) % 8) text.append(kChars + i, 2);
  return text;
}

// The longest start of text of at most limit bytes that ends between two characters: what a
// file name API hands back when it cuts a name to fit a buffer of limit bytes.
std::string CutToBytes(const std::string& text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + (::IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

// A folder whose full path has exactly the given number of bytes, inside a folder of its own, and
// the unrelated file that a temp name cut to MAX_PATH bytes would have named, if that lands on a
// name a file can have.
struct DeepFolder {
  std::string parent, folder, cutName;

  DeepFolder(const TempDir& tmp, std::size_t bytes) {
    parent = tmp.File(Cp932Text(80));
    folder = parent + "\\" + Cp932Text(bytes - parent.size() - 1);
    EXPECT_TRUE(::CreateDirectoryA(parent.c_str(), nullptr));
    EXPECT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_EQ(folder.size(), bytes);
    // What is known of a temp name before its unique part: the folder and "\mir".
    const std::string cut = CutToBytes(folder + "\\mir0000.tmp", MAX_PATH);
    const bool inFolderName = cut.size() > parent.size() + 1 && cut.size() < folder.size();
    const bool inTempName = cut.size() > folder.size() + 1 && cut.size() <= folder.size() + 4;
    if (inFolderName || inTempName) cutName = cut;
  }
};

}  // namespace

// A temp name that came back cut short from the system named another file: the write then
// failed and left an empty temp file, or, when that file existed, emptied it and moved it over
// the save. Whatever the length in bytes, the temp names stay whole and inside the save's folder.
TEST(DeepFoldersWin32, TempNamesStayWholeAndNothingBesideIsTouched) {
  ExpectCodePage932();
  const struct {
    const char* what;
    std::size_t bytes;
  } cases[] = {
      {"well below MAX_PATH bytes", 240},
      {"a temp name passes MAX_PATH bytes in its unique part", 250},
      {"a cut temp name is \"mi\" beside the save", 257},
      {"a cut temp name is \"m\" beside the save", 258},
      {"a cut temp name is the folder itself", 259},
      {"the folder alone has MAX_PATH bytes", 260},
      {"a cut temp name is a file beside the folder", 261},
      {"a cut temp name is a shorter file beside the folder", 266},
      {"the length the fault was first seen with", 273},
      {"a folder of 280 bytes", 280},
  };
  const std::string old = PatternBytes(9642);
  const std::string unrelated = "a file the program never wrote";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const DeepFolder deep(tmp, c.bytes);
    const std::string save = deep.folder + "\\MIRUT01.DAT";
    const std::string backup = deep.folder + "\\MIRUT01.BAK";
    WriteAll(save, old);
    if (!deep.cutName.empty()) WriteAll(deep.cutName, unrelated);
    const std::set<std::string> parentBefore = Names(deep.parent);
    const std::set<std::string> folderBefore = Names(deep.folder);

    TQevBackUpFile bk;
    bk.OrgFileName = save;
    EXPECT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    TQevFileDump image;
    Fill(image, std::string(9642, 'N'));
    image.FileName = save;
    EXPECT_TRUE(image.WriteFile()) << image.ErrMsg;
    EXPECT_TRUE(ReadAll(save) == std::string(9642, 'N'));
    EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
    EXPECT_TRUE(ReadAll(save) == old);
    EXPECT_TRUE(ReadAll(backup) == old);

    if (!deep.cutName.empty()) {
      EXPECT_EQ(ReadAll(deep.cutName), unrelated);
    }
    std::set<std::string> folderAfter = folderBefore;
    folderAfter.insert("MIRUT01.BAK");
    EXPECT_EQ(Names(deep.folder), folderAfter);
    EXPECT_EQ(Names(deep.parent), parentBefore);
  }
}

// Only a regular file is a save. A device swallows what is written and reads as nothing; a pipe
// blocks a reader until someone writes. Each is refused with the designed text before a byte
// goes to it, and nothing is copied to or from one.
TEST(OnlyRegularFilesWin32, DevicesAndPipesAreRefusedWithoutABytePassing) {
  const std::string pipe = "\\\\.\\pipe\\mirut_e-test-" + std::to_string(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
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
    EXPECT_EQ(from.ErrMsg, NativeText("バックアップ処理でエラーが発生しました。"));
    TQevBackUpFile to;
    to.OrgFileName = save;
    to.BackUpFileName = c.name;
    EXPECT_FALSE(to.DoBackUp());
    EXPECT_EQ(to.ErrMsg, NativeText("バックアップ処理でエラーが発生しました。"));
  }
  DWORD waiting = 0;
  EXPECT_TRUE(::PeekNamedPipe(server, nullptr, 0, nullptr, &waiting, nullptr) ||
              ::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_PIPE_LISTENING);
  EXPECT_EQ(waiting, 0u) << "bytes reached the pipe";
  ::CloseHandle(server);
  EXPECT_EQ(ReadAll(save), "the save");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
}

namespace {

using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;
using mirut::test::FileId;

FileStatus Write(const std::string& path, const std::string& bytes,
                 const std::vector<std::string>& copiesOfOld) {
  return WriteWholeFile(path, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                        copiesOfOld);
}

// A folder whose full path has exactly the given number of characters, of code page 932 or
// ASCII, made of pieces short enough for any file system underneath.
std::string FolderOfChars(const TempDir& tmp, std::size_t chars, bool doubleByte) {
  std::string folder = tmp.path();
  std::size_t have = folder.size();
  while (have < chars) {
    const std::size_t piece = std::min<std::size_t>(chars - have - 1, 80);
    folder += "\\" + (doubleByte ? Cp932Text(piece * 2) : std::string(piece, 'd'));
    have += piece + 1;
    EXPECT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  return folder;
}

}  // namespace

// The temp name must fit the limit of the A functions, which count characters after conversion
// (MAX_PATH - 1 of them), not bytes. Where none fits, the save is written in place, and only
// while a copy of it exists; either way the file index tells which way it went.
TEST(TempNameLimitWin32, TempNameIsUsedUpToMaxPathMinusOneCharactersElseTheCoveredInPlaceWrite) {
  ExpectCodePage932();
  const struct {
    const char* what;
    std::size_t folderChars;  // the temp name then has folderChars + 22 characters
    bool doubleByte;
    bool moved;
  } cases[] = {
      {"a temp name of MAX_PATH - 1 characters", 237, false, true},
      {"a temp name of MAX_PATH characters", 238, false, false},
      {"MAX_PATH - 1 characters, most of them two bytes", 237, true, true},
      {"MAX_PATH characters, most of them two bytes", 238, true, false},
  };
  const std::string old = PatternBytes(9642);
  const std::string next(9642, 'N');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string folder = FolderOfChars(tmp, c.folderChars, c.doubleByte);
    const std::string save = folder + "\\MIRUT01.DAT";
    WriteAll(save, old);
    const auto before = FileId(save);

    TQevFileDump image;
    Fill(image, next);
    image.FileName = save;
    if (!c.moved) {  // in place, and nothing covers it yet
      EXPECT_FALSE(image.WriteFile());
      EXPECT_EQ(image.ErrMsg, CannotCreate(save));
      EXPECT_TRUE(ReadAll(save) == old);
    }
    TQevBackUpFile bk;
    bk.OrgFileName = save;
    ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    EXPECT_EQ(Write(save, next, {bk.BackUpFileName}), FileStatus::kOk);
    EXPECT_TRUE(ReadAll(save) == next);
    EXPECT_TRUE(ReadAll(bk.BackUpFileName) == old);
    EXPECT_EQ(FileId(save) != before, c.moved);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
  }
}

namespace {

int calls;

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
// Half of the first write, then failures for good, or (Recovers) only once.
BOOL WINAPI FailsAfterAPart(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls++ == 0) return ::WriteFile(h, data, size / 2, done, o);
  *done = 0;
  ::SetLastError(ERROR_IO_DEVICE);
  return FALSE;
}
BOOL WINAPI FailsOnceAfterAPart(HANDLE h, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls == 1) {
    ++calls;
    *done = 0;
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
  }
  if (calls++ == 0) size /= 2;
  return ::WriteFile(h, data, size, done, o);
}
BOOL WINAPI FlushFails(HANDLE) {
  ::SetLastError(ERROR_IO_DEVICE);
  return FALSE;
}
BOOL WINAPI SetInfoFails(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD) {
  ::SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

// A save with a second name, so that a move would part the two and the write goes in place.
struct LinkedSave {
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");
  std::string link = dir.File("LINK.DAT");
  std::string backup = dir.File("MIRUT01.BAK");
  LinkedSave(const std::string& old) {
    WriteAll(save, old);
    EXPECT_TRUE(::CreateHardLinkA(link.c_str(), save.c_str(), nullptr));
  }
};

}  // namespace

// The write goes where the save is only when one of the copies offered holds exactly what the
// save holds right then. The save's other name, a copy that differs, a folder, a device and a
// copy that another program holds do not count; the save is then left as it was.
TEST(InPlaceWin32, SaveWithASecondNameIsWrittenInPlaceOnlyWhenACopyHoldsItsBytes) {
  const std::string old = PatternBytes(9642);
  const struct {
    const char* what;
    std::size_t size;  // of the new content
    bool covered;
    std::string (*copy)(LinkedSave&, const std::string& old);
  } cases[] = {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkedSave s(old);
    const std::string copy = c.copy(s, old);
    const std::set<std::string> names = Names(s.dir.path());
    const auto before = FileId(s.save);
    const std::string next = PatternBytes(c.size + 7).substr(7);
    EXPECT_EQ(Write(s.save, next, {copy}), c.covered ? FileStatus::kOk : FileStatus::kCannotCreate);
    EXPECT_TRUE(ReadAll(s.save) == (c.covered ? next : old));
    EXPECT_TRUE(ReadAll(s.link) == ReadAll(s.save));  // still one file
    EXPECT_EQ(FileId(s.save), before);
    EXPECT_EQ(Names(s.dir.path()), names);
  }

  // Another program holds the only copy: it cannot be read to be compared.
  LinkedSave s(old);
  WriteAll(s.backup, old);
  mirut::test::FileHolder other(s.backup);
  ASSERT_EQ(other.Start(), "held");
  EXPECT_EQ(Write(s.save, "new", {s.backup}), FileStatus::kCannotCreate);
  EXPECT_TRUE(ReadAll(s.save) == old);
  // Without a copy the editors' write reports that the file cannot be created.
  TQevFileDump image;
  Fill(image, "new");
  image.FileName = s.save;
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, CannotCreate(s.save));
  EXPECT_TRUE(ReadAll(s.save) == old);
  other.CloseInput();
  EXPECT_EQ(other.Wait(), 0);

  // A copy back onto a save with a second name goes in place too: both names get the bytes.
  const auto before = FileId(s.save);
  ASSERT_EQ(Write(s.save, "new", {s.backup}), FileStatus::kOk);
  TQevBackUpFile bk;
  bk.OrgFileName = s.save;
  bk.BackUpFileName = s.backup;
  EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
  EXPECT_TRUE(ReadAll(s.link) == old);
  EXPECT_EQ(FileId(s.save), before);
  EXPECT_EQ(Names(s.dir.path()), (std::set<std::string>{"LINK.DAT", "MIRUT01.BAK", "MIRUT01.DAT"}));
}

// An in-place write that fails is reported as a write error. A full disk shows while the growth
// is reserved, before a byte of the save has changed; a disk that fails later gets the old bytes
// written back if it lets them through, and otherwise the copy holds them.
TEST(InPlaceWin32, FailedInPlaceWriteLeavesTheSaveOrItsCopyAsItWas) {
  using mirut::platform::win32::FileIoHooks;
  using mirut::platform::win32::SaveFileIo;
  const struct {
    const char* what;
    std::size_t size;
    bool saveKept;  // else only the copy holds the old bytes
    void (*fail)(FileIoHooks&);
  } cases[] = {
      {"the disk is full for the growth", 12000, true,
       [](FileIoHooks& h) { h.write = FullPastTheOldEnd; }},
      {"the disk fails once half way", 9642, true,
       [](FileIoHooks& h) { h.write = FailsOnceAfterAPart; }},
      {"the disk fails for good half way", 9642, false,
       [](FileIoHooks& h) { h.write = FailsAfterAPart; }},
      {"the flush fails", 9642, false, [](FileIoHooks& h) { h.flush = FlushFails; }},
  };
  const std::string old = PatternBytes(9642);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkedSave s(old);
    TQevBackUpFile bk;
    bk.OrgFileName = s.save;
    ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    mirut::test::HooksGuard guard;
    calls = 0;
    c.fail(SaveFileIo());
    EXPECT_EQ(Write(s.save, std::string(c.size, 'N'), {s.backup}), FileStatus::kWriteError);
    if (c.saveKept) {
      EXPECT_TRUE(ReadAll(s.save) == old);
    }
    EXPECT_TRUE(ReadAll(s.backup) == old);
    EXPECT_EQ(Names(s.dir.path()), (std::set<std::string>{"LINK.DAT", "MIRUT01.BAK", "MIRUT01.DAT"}));
  }
}

// A file system that keeps no attributes on a new file: the temp file cannot be made like the
// save (hidden here), so the save is written in place under its copy instead of not at all.
TEST(InPlaceWin32, TempFileThatCannotTakeTheSavesAttributesGivesWayToTheInPlaceWrite) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string old = PatternBytes(9642);
  WriteAll(save, old);
  ASSERT_TRUE(::SetFileAttributesA(save.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const auto before = FileId(save);
  mirut::test::HooksGuard guard;
  mirut::platform::win32::SaveFileIo().setInfo = SetInfoFails;
  TQevFileDump image;
  Fill(image, "new");
  image.FileName = save;
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, CannotCreate(save));
  EXPECT_TRUE(ReadAll(save) == old);

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(Write(save, "new", {bk.BackUpFileName}), FileStatus::kOk);
  EXPECT_EQ(ReadAll(save), "new");
  EXPECT_TRUE(ReadAll(bk.BackUpFileName) == old);
  EXPECT_EQ(FileId(save), before);
  EXPECT_TRUE(::GetFileAttributesA(save.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
}

// Temp files that a program left when it ended before removing them are removed by the next
// write or copy in their folder, but only the program's own, and only those nobody holds.
TEST(StaleTempsWin32, OnlyTheProgramsOwnTempFilesThatNobodyHoldsAreRemoved) {
  const char* const kStale = "~mirut_e-0123ABCD.tmp";
  const char* const kHeld = "~mirut_e-89ABCDEF.tmp";
  const char* const kOthers[] = {
      "~mirut_e-4567abcd.tmp",  "~mirut_e-0123ABC.tmp",     "~mirut_e-0123ABCDE.tmp",
      "~mirut_e-0123ABCG.tmp",  "~mirut_e-0123ABCD.tmp.txt", "mir1A2B.tmp",
      "~MIRUT_E-76543210.TMP",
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
    ASSERT_TRUE(::CreateDirectoryA(dir.File("~mirut_e-00000000.tmp").c_str(), nullptr));
    {
      mirut::test::FileHolder holder(dir.File(kHeld));
      ASSERT_EQ(holder.Start(), "held");
      c.run(save);
      EXPECT_EQ(::GetFileAttributesA(dir.File(kStale).c_str()), INVALID_FILE_ATTRIBUTES);
      for (const char* other : kOthers) EXPECT_EQ(ReadAll(dir.File(other)), other);
      EXPECT_TRUE(Names(dir.path()).count("~mirut_e-00000000.tmp"));
    }
    EXPECT_EQ(ReadAll(dir.File(kHeld)), "in use");
    c.run(save);  // released: now it is stale too
    EXPECT_EQ(::GetFileAttributesA(dir.File(kHeld).c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

namespace {

// A folder of its own on the small disk that tools/test-win32.sh mounts, removed afterwards.
class SmallDiskFolder {
 public:
  explicit SmallDiskFolder(const std::string& disk)
      : path_(disk + "\\case-" + std::to_string(::GetCurrentProcessId())) {
    ::CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~SmallDiskFolder() {
    for (const std::string& name : Names(path_)) ::DeleteFileA(File(name).c_str());
    ::RemoveDirectoryA(path_.c_str());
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
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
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
  ASSERT_TRUE(::CreateHardLinkA(dir.File("LINK.DAT").c_str(), linked.c_str(), nullptr));
  WriteAll(dir.File("MIRUT02.BAK"), old);
  FillDisk(dir.File("filler"));
  const std::set<std::string> names = Names(dir.path());

  TQevFileDump image;
  Fill(image, std::string(9642, 'N'));
  image.FileName = moved;
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, NativeText("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"));
  EXPECT_TRUE(ReadAll(moved) == old);

  TQevBackUpFile bk;
  bk.OrgFileName = moved;
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, NativeText("バックアップ処理でエラーが発生しました。"));
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "an older backup");

  EXPECT_EQ(Write(linked, std::string(40000, 'N'), {dir.File("MIRUT02.BAK")}),
            FileStatus::kWriteError);
  EXPECT_TRUE(ReadAll(linked) == old);
  // The same length needs no new room.
  EXPECT_EQ(Write(linked, std::string(9642, 'M'), {dir.File("MIRUT02.BAK")}), FileStatus::kOk);
  EXPECT_TRUE(ReadAll(dir.File("LINK.DAT")) == std::string(9642, 'M'));
  EXPECT_EQ(Names(dir.path()), names);
}
