// Folders deep enough on Windows that a path nears or passes MAX_PATH, counted in UTF-16 units
// (a character outside the BMP is two), not in bytes: temp names stay whole and inside the
// save's folder, where none fits the save is written in place under its copy, and a save whose
// path passes the limit is refused whole, nothing beside it touched.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/param_name.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"
#include "support/win32_text.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::FileStatus;

namespace {

std::size_t Units(const std::string& text) { return ToUtf16(text).size(); }

// Japanese of the given number of characters, one UTF-16 unit and three UTF-8 bytes each: ソ表能ア,
// whose code page 932 bytes end in '\' for the first three.
std::string JapaneseText(std::size_t chars) {
  static const char* const kChars[] = {"\xE3\x82\xBD", "\xE8\xA1\xA8", "\xE8\x83\xBD", "\xE3\x82\xA2"};
  std::string text;
  for (std::size_t i = 0; i < chars; ++i) text += kChars[i % 4];
  return text;
}

// Text of the given number of UTF-16 units, in characters outside the BMP (two units and four
// bytes each: 😀😁), an ASCII one first where the number is odd.
std::string AstralText(std::size_t units) {
  static const char* const kChars[] = {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81"};
  std::string text(units % 2, 'x');
  for (std::size_t i = 0; i < units / 2; ++i) text += kChars[i % 2];
  return text;
}

// The first limit units of text (of characters in the BMP): what a W function hands back when it
// cuts a name to fit a buffer of MAX_PATH units.
std::string CutToUnits(const std::string& text, std::size_t limit) {
  return FromUtf16(ToUtf16(text).substr(0, limit));
}

enum class Script { kAscii, kJapanese, kAstral };

// Makes the folders below folder, one after the other, until its full path has units UTF-16
// units: pieces of up to 80 units, short enough for any file system underneath. In kJapanese the
// last piece is 70 Japanese characters, in kAstral every piece is outside the BMP.
std::string Deepen(std::string folder, std::size_t units, Script script) {
  constexpr std::size_t kJapanese = 70;
  const std::size_t before = script == Script::kJapanese ? units - kJapanese - 1 : units;
  while (Units(folder) < before) {
    const std::size_t left = before - Units(folder) - 1;
    std::size_t piece = std::min<std::size_t>(left, 80);
    if (left - piece == 1) --piece;  // no piece of nothing after this one
    folder += "\\" + (script == Script::kAstral ? AstralText(piece) : std::string(piece, 'd'));
    EXPECT_TRUE(::CreateDirectoryW(LongPath(folder).c_str(), nullptr)) << folder;
  }
  if (script == Script::kJapanese) {
    folder += "\\" + JapaneseText(kJapanese);
    EXPECT_TRUE(::CreateDirectoryW(LongPath(folder).c_str(), nullptr)) << folder;
  }
  EXPECT_EQ(Units(folder), units);
  return folder;
}

// A folder whose full path has exactly the given number of units, its last piece Japanese, and
// the unrelated file that a temp name cut to MAX_PATH units would have named, if that lands on a
// name a file can have.
struct DeepFolder {
  std::string parent, folder, cutName;

  DeepFolder(const TempDir& tmp, std::size_t units) {
    folder = Deepen(tmp.path(), units, Script::kJapanese);
    parent = folder.substr(0, folder.rfind('\\'));
    // What is known of a temp name before its unique part: the folder and "\mir".
    const std::string cut = CutToUnits(folder + "\\mir0000.tmp", MAX_PATH);
    const bool inFolderName = Units(cut) > Units(parent) + 1 && Units(cut) < units;
    const bool inTempName = Units(cut) > units + 1 && Units(cut) <= units + 4;
    if (inFolderName || inTempName) cutName = cut;
  }
};

struct DeepCase {
  const char* what;
  std::size_t units;
  bool fits;  // the save's path (the folder's and "\MIRUT01.DAT") has at most MAX_PATH - 1 units
};

const DeepCase kDepths[] = {
    {"well below MAX_PATH", 230, true},
    {"a temp name passes MAX_PATH in its unique part", 240, true},
    {"the longest save path that fits", 247, true},
    {"a save path of MAX_PATH units", 248, false},
    {"a cut temp name is \"mi\" beside the save", 257, false},
    {"a cut temp name is \"m\" beside the save", 258, false},
    {"a cut temp name is the folder itself", 259, false},
    {"the folder alone has MAX_PATH units", 260, false},
    {"a cut temp name is a file beside the folder", 261, false},
    {"a cut temp name is a shorter file beside the folder", 266, false},
    {"a folder of 280 units", 280, false},
};

class DeepFolderRow : public ::testing::TestWithParam<DeepCase> {};

}  // namespace

// A temp name that came back cut short from the system named another file: the write then
// failed and left an empty temp file, or, when that file existed, emptied it and moved it over
// the save. Whatever the length, the temp names stay whole and inside the save's folder; a save
// whose path passes MAX_PATH - 1 units is refused as the system refuses such a name, and no name
// made from it, cut or whole, is ever used.
TEST_P(DeepFolderRow, TempNamesStayWholeAndNothingBesideIsTouched) {
  const DeepCase& c = GetParam();
  const std::string old = PatternBytes(9642);
  const std::string unrelated = "a file the program never wrote";
  TempDir tmp;
  const DeepFolder deep(tmp, c.units);
  const std::string save = deep.folder + "\\MIRUT01.DAT";
  const std::string backup = deep.folder + "\\MIRUT01.BAK";
  WriteAll(save, old);
  if (!deep.cutName.empty()) WriteAll(deep.cutName, unrelated);
  const std::set<std::string> parentBefore = Names(deep.parent);
  const std::set<std::string> folderBefore = Names(deep.folder);

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  TQevFileDump image;
  Fill(image, std::string(9642, 'N'));
  image.FileName = save;
  std::set<std::string> folderAfter = folderBefore;
  if (c.fits) {
    EXPECT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    // As the editors offer it: where no temp name fits, the write goes in place under it.
    mirut::platform::SaveWriteGuard guard;
    guard.copiesOfOld = {bk.BackUpFileName};
    mirut::platform::SaveWriteResult result;
    EXPECT_TRUE(image.WriteFile(guard, result)) << image.ErrMsg;
    EXPECT_TRUE(ReadAll(save) == std::string(9642, 'N'));
    EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
    EXPECT_TRUE(ReadAll(backup) == old);
    folderAfter.insert("MIRUT01.BAK");
  } else {
    EXPECT_FALSE(bk.DoBackUp());
    EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, CannotCreate(save));
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, CannotOpen(save));
  }
  EXPECT_TRUE(ReadAll(save) == old);

  if (!deep.cutName.empty()) {
    EXPECT_EQ(ReadAll(deep.cutName), unrelated);
  }
  EXPECT_EQ(Names(deep.folder), folderAfter);
  EXPECT_EQ(Names(deep.parent), parentBefore);
}

INSTANTIATE_TEST_SUITE_P(DeepFoldersWin32, DeepFolderRow, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return TestName(info.param.what); });

// The temp name must fit the limit of the file functions: MAX_PATH - 1 UTF-16 units, not
// bytes and not characters. Where none fits, the save is written in place, and only while a copy
// of it exists; either way the file index tells which way it went.
TEST(TempNameLimitWin32, TempNameIsUsedUpToMaxPathMinusOneUnitsElseTheCoveredInPlaceWrite) {
  const struct {
    const char* what;
    std::size_t folderUnits;  // the temp name then has folderUnits + 34 units
    Script script;
    bool moved;
  } cases[] = {
      {"a temp name of MAX_PATH - 1 units", 225, Script::kAscii, true},
      {"a temp name of MAX_PATH units", 226, Script::kAscii, false},
      {"MAX_PATH - 1 units, 70 of them three bytes each", 225, Script::kJapanese, true},
      {"MAX_PATH units, 70 of them three bytes each", 226, Script::kJapanese, false},
      {"MAX_PATH - 1 units, most of them in pairs outside the BMP", 225, Script::kAstral, true},
      {"MAX_PATH units, most of them in pairs outside the BMP", 226, Script::kAstral, false},
  };
  const std::string old = PatternBytes(9642);
  const std::string next(9642, 'N');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string folder = Deepen(tmp.path(), c.folderUnits, c.script);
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

// A save's guarded write moves the save aside under a name that holds the save's own: that name
// must fit the limit as well, or the save is written in place, covered by its history copy.
TEST(TempNameLimitWin32, AsideNameIsUsedUpToMaxPathMinusOneUnitsElseTheInPlaceWrite) {
  const struct {
    const char* what;
    std::size_t folderUnits;  // the aside name of MIRUT01.DAT then has folderUnits + 46 units
    Script script;
    bool moved;
  } cases[] = {
      {"an aside name of MAX_PATH - 1 units", 213, Script::kJapanese, true},
      {"an aside name of MAX_PATH units", 214, Script::kJapanese, false},
      {"MAX_PATH units, most of them in pairs outside the BMP", 214, Script::kAstral, false},
  };
  const std::string old = PatternBytes(9642);
  const std::string next(9642, 'N');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    TempDir history;
    const std::string folder = Deepen(tmp.path(), c.folderUnits, c.script);
    const std::string save = folder + "\\MIRUT01.DAT";
    WriteAll(save, old);
    const auto before = FileId(save);
    mirut::platform::SaveWriteGuard guard;
    guard.copyName = [&] { return history.File("COPY.DAT"); };
    const mirut::platform::SaveWriteResult r = mirut::platform::WriteSaveFile(
        save, reinterpret_cast<const unsigned char*>(next.data()), next.size(), guard);
    EXPECT_EQ(r.status, FileStatus::kOk);
    EXPECT_TRUE(ReadAll(save) == next);
    EXPECT_TRUE(ReadAll(history.File("COPY.DAT")) == old);
    EXPECT_EQ(FileId(save) != before, c.moved);
    EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.DAT"}));
  }
}
