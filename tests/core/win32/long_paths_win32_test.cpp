// Folders deep enough on Windows that a path nears or passes MAX_PATH, in bytes of code page 932
// (up to two a character) or in characters: temp names stay whole and inside the save's folder,
// and where none fits, the save is written in place under its copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
using mirut::platform::FileStatus;

namespace {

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

    if (!c.moved) ExpectAnUncoveredWriteRefused(save, next);  // in place, and nothing covers it yet
    TQevBackUpFile bk;
    bk.OrgFileName = save;
    if (!bk.DoBackUp()) {
      ADD_FAILURE() << bk.ErrMsg;
      continue;
    }
    EXPECT_EQ(WriteWhole(save, next, {bk.BackUpFileName}), FileStatus::kOk);
    EXPECT_TRUE(ReadAll(save) == next);
    EXPECT_TRUE(ReadAll(bk.BackUpFileName) == old);
    EXPECT_EQ(FileId(save) != before, c.moved);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
  }
}
