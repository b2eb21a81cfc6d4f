// Taking a UTF-8 path apart into drive, directory, name and extension, within the limits of the
// Windows path API counted in UTF-16 units or of POSIX in bytes; and against the old split of
// code page 932, whose rows must come out the same once in UTF-8 but near the limits.
#include "components/pathsplit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "components/qevbkup.h"
#include "platform/path_limits.h"
#include "support/cp932_split.h"
#include "support/param_name.h"

using mirut::PathParts;
using mirut::SplitPath;
using mirut::Utf16Length;
using mirut::Utf8PrefixOfUnits;
using mirut::platform::kWin32PathLimits;
using mirut::platform::PathLimits;
using mirut::platform::PathUnit;
using namespace mirut::test;

namespace {

struct SplitCase {
  std::string path;
  std::string drive, directory, name, extension;
  bool wildcard;
};

void ExpectPieces(const PathParts& p, const SplitCase& c) {
  EXPECT_EQ(p.drive, c.drive);
  EXPECT_EQ(p.directory, c.directory);
  EXPECT_EQ(p.name, c.name);
  EXPECT_EQ(p.extension, c.extension);
  EXPECT_EQ(p.wildcard, c.wildcard);
}

// The pieces, which of them are present, and the path they give back joined.
void ExpectParts(const PathParts& p, const SplitCase& c) {
  SCOPED_TRACE(c.path);
  ExpectPieces(p, c);
  EXPECT_EQ(p.HasDrive(), !c.drive.empty());
  EXPECT_EQ(p.HasDirectory(), !c.directory.empty());
  EXPECT_EQ(p.HasName(), !c.name.empty());
  EXPECT_EQ(p.HasExtension(), !c.extension.empty());
  EXPECT_EQ(p.WithoutExtension() + p.extension, c.path);
}

std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct NamedSplit {
  const char* name;
  SplitCase split;
};

const NamedSplit kPlainRows[] = {
    {"a full path", "C:\\GAME\\SAVE\\MIRUT03.DAT", "C:", "\\GAME\\SAVE\\", "MIRUT03", ".DAT", false},
    {"a bare name", "mirut01.dat", "", "", "mirut01", ".dat", false},
    {"only an extension", ".DAT", "", "", "", ".DAT", false},
    {"a dot in a folder", "C:\\GAME.V2\\MIRUT03", "C:", "\\GAME.V2\\", "MIRUT03", "", false},
    {"two extensions", "C:\\GAME\\MIRUT03.DAT.OLD", "C:", "\\GAME\\", "MIRUT03.DAT", ".OLD", false},
    {"a wildcard in a folder", "C:\\GA*E\\MIRUT03.DAT", "C:", "\\GA*E\\", "MIRUT03", ".DAT", false},
    {"a star in the name", "C:\\GAME\\*.DAT", "C:", "\\GAME\\", "*", ".DAT", true},
    {"a question mark in the name", "C:\\GAME\\MIRUT?.DAT", "C:", "\\GAME\\", "MIRUT?", ".DAT", true},
    {"a folder alone", "C:\\GAME\\", "C:", "\\GAME\\", "", "", false},
    {"dot dot", "C:\\GAME\\..", "C:", "\\GAME\\..", "", "", false},
    {"dot", "C:\\GAME\\.", "C:", "\\GAME\\.", "", "", false},
    {"three dots", "C:\\GAME\\...", "C:", "\\GAME\\", "..", ".", false},
    {"a drive and a name", "C:MIRUT01.DAT", "C:", "", "MIRUT01", ".DAT", false},
    {"a drive alone", "C:", "C:", "", "", "", false},
    {"a colon that is no drive", "GAME:1\\A:B", "", "GAME:1\\", "A:B", "", false},
    {"slashes of both kinds", "C:/GAME\\SAVE/MIRUT01.DAT", "C:", "/GAME\\SAVE/", "MIRUT01", ".DAT", false},
    {"a POSIX path", "/home/u/save/MIRUT01.DAT", "", "/home/u/save/", "MIRUT01", ".DAT", false},
    {"a POSIX dot folder", "/home/u/.save/MIRUT01", "", "/home/u/.save/", "MIRUT01", "", false},
    {"a name without extension", "MIRUT01", "", "", "MIRUT01", "", false},
    {"an executable", "C:\\GAME\\MIRUT.EXE", "C:", "\\GAME\\", "MIRUT", ".EXE", false},
    {"empty", "", "", "", "", "", false},
};

// Code page 932: "ソ" is 83 5C and "表" is 95 5C, their second byte the same as '\'.
const std::string kSo932 = "\x83\x5C";
const std::string kHyo932 = "\x95\x5C";
const std::string kSoft932 = "\x83\x5C\x83\x74\x83\x67";

struct Cp932Split {
  const char* name;
  SplitCase split;
  bool text = true;  // a text of code page 932, so one that has a UTF-8 spelling
};

// A lead byte with no trail byte after it is no text of code page 932, so no UTF-8 either.
const Cp932Split kCp932Rows[] = {
    // C:\ソフト\MIRUT01.DAT
    {"a folder of trail bytes",
     {"C:\\" + kSoft932 + "\\MIRUT01.DAT", "C:", "\\" + kSoft932 + "\\", "MIRUT01", ".DAT", false}},
    // C:\GAME\表.DAT
    {"a name of a trail byte", {"C:\\GAME\\" + kHyo932 + ".DAT", "C:", "\\GAME\\", kHyo932, ".DAT", false}},
    // C:\ソ
    {"a trail byte last", {"C:\\" + kSo932, "C:", "\\", kSo932, "", false}},
    // C:\GA*ソ.DAT: the wildcard stays in the last component
    {"a wildcard before a trail byte", {"C:\\GA*" + kSo932 + ".DAT", "C:", "\\", "GA*" + kSo932, ".DAT", true}},
    // a lead byte with nothing after it stands alone
    {"a lead byte last", {"C:\\GAME\\AB\x83", "C:", "\\GAME\\", "AB\x83", "", false}, false},
    // a lead byte takes the ':' after it, so there is no drive
    {"a lead byte before a colon", {"\x83:\\X", "", "\x83:\\", "X", "", false}, false},
};

}  // namespace

class PathSplitRow : public ::testing::TestWithParam<NamedSplit> {};

TEST_P(PathSplitRow, SplitsIntoDriveDirectoryNameAndExtension) { ExpectParts(SplitPath(GetParam().split.path), GetParam().split); }

INSTANTIATE_TEST_SUITE_P(PathSplit, PathSplitRow, ::testing::ValuesIn(kPlainRows),
                         [](const auto& info) { return TestName(info.param.name); });

class Cp932SplitRow : public ::testing::TestWithParam<Cp932Split> {};

// The rows the old split of code page 932 was made for, through the old split.
TEST_P(Cp932SplitRow, Cp932TrailBytesWereNeverSeparatorsDotsOrWildcards) {
  const SplitCase& c = GetParam().split;
  ExpectParts(SplitPathByBytes(c.path, IsCp932LeadByte, kCp932ByteLimits), c);
}

INSTANTIATE_TEST_SUITE_P(PathSplit, Cp932SplitRow, ::testing::ValuesIn(kCp932Rows),
                         [](const auto& info) { return TestName(info.param.name); });

// The same bytes read without lead bytes split at the trail byte: what the code-page-aware scan
// prevented. The UTF-8 split reads them so too: code page 932 is no longer what it is handed.
TEST(PathSplit, Cp932BytesReadWithoutLeadBytesSplitAtTheTrailByte) {
  for (const PathParts& plain : {SplitPathByBytes("C:\\GAME\\\x95\x5C.DAT", NoLeadBytes, kCp932ByteLimits),
                                 SplitPath("C:\\GAME\\\x95\x5C.DAT", kWin32PathLimits)}) {
    EXPECT_EQ(plain.directory, "\\GAME\\\x95\\");
    EXPECT_EQ(plain.name, "");
  }
  EXPECT_FALSE(SplitPathByBytes("C:\\GA*\x83\x5C.DAT", NoLeadBytes, kCp932ByteLimits).wildcard);
  EXPECT_FALSE(SplitPath("C:\\GA*\x83\x5C.DAT", kWin32PathLimits).wildcard);
}

TEST(PathSplit, Win32LimitsLookAtTheFirst260UnitsAndCutEachPiece) {
  // 3 + 250 + 1 units of directory, then the name is cut after its sixth unit.
  const std::string dir(250, 'D');
  const PathParts cut = SplitPath("C:\\" + dir + "\\" + std::string(40, 'N') + ".DAT", kWin32PathLimits);
  EXPECT_EQ(cut.directory, "\\" + dir + "\\");
  EXPECT_EQ(cut.name, "NNNNNN");
  EXPECT_EQ(cut.extension, "");

  // A "*" beyond the first 260 units is not seen.
  EXPECT_FALSE(SplitPath("C:\\" + std::string(300, 'N') + "*", kWin32PathLimits).wildcard);

  for (const PathUnit unit : {PathUnit::kUtf16, PathUnit::kByte}) {
    const PathLimits wide{unit, 1000, 2, 255, 255, 255};
    const PathParts pieces =
        SplitPath("C:\\" + std::string(300, 'D') + "\\" + std::string(300, 'N') + "." + std::string(300, 'E'), wide);
    EXPECT_EQ(pieces.drive, "C:");
    EXPECT_EQ(pieces.directory, "\\" + std::string(254, 'D'));
    EXPECT_EQ(pieces.name, std::string(255, 'N'));
    EXPECT_EQ(pieces.extension, "." + std::string(254, 'E'));
  }
}

namespace {

const std::string kEmoji = "😀";                                  // U+1F600: four bytes, two units
const std::string kDir250 = "\\" + std::string(250, 'D') + "\\";  // after "C:", 254 units in all
const std::string kSo = "ソ", kHyo = "表";                        // three bytes, one unit

const NamedSplit kUnitRows[] = {
    // 260 units, the emoji last: whole
    {"the emoji as units 259 and 260", {"C:" + kDir250 + "NNNN" + kEmoji, "C:", kDir250, "NNNN" + kEmoji, "", false}},
    // the emoji would be units 260 and 261: the path ends before it
    {"the emoji as units 260 and 261",
     {"C:" + kDir250 + "NNNNN" + kEmoji + ".DAT", "C:", kDir250, "NNNNN", "", false}},
    // a name of 255 and one of 256 units, the emoji straddling the 255th
    {"a name of 255 units",
     {std::string(253, 'N') + kEmoji + ".DAT", "", "", std::string(253, 'N') + kEmoji, ".DAT", false}},
    {"a name of 256 units", {std::string(254, 'N') + kEmoji + ".DAT", "", "", std::string(254, 'N'), ".DAT", false}},
    // an extension of 255 and one of 256 units
    {"an extension of 255 units",
     {"M." + std::string(252, 'E') + kEmoji, "", "", "M", "." + std::string(252, 'E') + kEmoji, false}},
    {"an extension of 256 units",
     {"M." + std::string(253, 'E') + kEmoji, "", "", "M", "." + std::string(253, 'E'), false}},
    // 259 units are 759 bytes; a name of 256 characters is cut to 255, not to 255 bytes
    {"a folder of 250 three byte characters",
     {"C:\\" + Times(250, kSo) + "\\MIRUT*", "C:", "\\" + Times(250, kSo) + "\\", "MIRUT*", "", true}},
    {"a name of 256 three byte characters", {Times(256, kSo) + ".DAT", "", "", Times(255, kSo), ".DAT", false}},
    {"a name of 255 three byte characters", {Times(255, kHyo) + ".DAT", "", "", Times(255, kHyo), ".DAT", false}},
    // the directory is held only to the path's limit: 256 units in a path of 259
    {"the directory held to the paths limit",
     {"C:\\" + std::string(254, 'D') + "\\N", "C:", "\\" + std::string(254, 'D') + "\\", "N", "", false}},
};

const NamedSplit kIllFormedRows[] = {
    {"a byte that starts nothing", {"C:\\GAME\\\xFF.DAT", "C:", "\\GAME\\", "\xFF", ".DAT", false}},
    {"a sequence cut short", {"C:\\GAME\\AB\xE3\x82", "C:", "\\GAME\\", "AB\xE3\x82", "", false}},
    {"a slash in an overlong form", {"C:\\\xC0\xAF.DAT", "C:", "\\", "\xC0\xAF", ".DAT", false}},
    {"a byte before a colon", {"\xFF:\\X", "\xFF:", "\\", "X", "", false}},
    {"a sequence cut short by the end", {"\xF0\x9F\x98", "", "", "\xF0\x9F\x98", "", false}},
    {"two bytes as the 255th and 256th units",
     {std::string(254, 'N') + "\xFF\xFF.DAT", "", "", std::string(254, 'N') + "\xFF", ".DAT", false}},
    {"a sequence cut short past the 255th unit",
     {std::string(255, 'N') + "\xF0\x9F\x98", "", "", std::string(255, 'N'), "", false}},
};

}  // namespace

class Win32UnitRow : public ::testing::TestWithParam<NamedSplit> {};

// Near the Windows limits in UTF-8: a character counts its UTF-16 units, however many bytes it
// has, and one that does not fit whole is left out of the path or the piece.
TEST_P(Win32UnitRow, Win32LimitsCountUtf16UnitsAndLeaveOutACharacterThatDoesNotFit) {
  ExpectPieces(SplitPath(GetParam().split.path, kWin32PathLimits), GetParam().split);
}

INSTANTIATE_TEST_SUITE_P(PathSplit, Win32UnitRow, ::testing::ValuesIn(kUnitRows),
                         [](const auto& info) { return TestName(info.param.name); });

class IllFormedUtf8Row : public ::testing::TestWithParam<NamedSplit> {};

// Bytes that are no UTF-8 are each a unit of their own and stay as they are; nothing is read
// beyond the path.
TEST_P(IllFormedUtf8Row, IllFormedUtf8IsSplitByteByByte) {
  ExpectPieces(SplitPath(GetParam().split.path, kWin32PathLimits), GetParam().split);
}

INSTANTIATE_TEST_SUITE_P(PathSplit, IllFormedUtf8Row, ::testing::ValuesIn(kIllFormedRows),
                         [](const auto& info) { return TestName(info.param.name); });

namespace {

struct Outcome {
  std::string drive, directory, name, extension;
  bool wildcard;
  std::string backup;
  bool operator==(const Outcome&) const = default;
};

struct Cp932Path {
  std::string name;
  std::string path;
  std::optional<Outcome> changed;  // the new outcome, where it differs from the old one
  bool text = true;                // a text of code page 932 at all
};

const std::string kD250 = "\\" + std::string(250, 'D') + "\\";  // 252 units, as bytes
const std::string kSo250 = "\\" + Times(250, kSo932) + "\\";    // 252 units, 502 bytes

const Cp932Path kNearTheLimits[] = {
    // paths of 259, 260 and 261 units
    {"a path of 259 units", "C:" + kD250 + "MIRUT", std::nullopt},
    {"a path of 260 units", "C:" + kD250 + "MIRUT*", std::nullopt},
    {"a path of 261 units", "C:" + kD250 + "MIRUT0*",
     Outcome{"C:", kD250, "MIRUT0", "", false, "C:" + kD250 + "MIRUT0.BAK"}},
    {"a path of 260 units with two byte characters", "C:" + kSo250 + "MIRUT*", std::nullopt},
    {"a path of 261 units with two byte characters", "C:" + kSo250 + "MIRUT0*",
     Outcome{"C:", kSo250, "MIRUT0", "", false, "C:" + kSo250 + "MIRUT0.BAK"}},
    {"a directory of 260 units", "\\" + std::string(258, 'D') + "\\", std::nullopt},
    {"a directory of 261 units", "\\" + std::string(259, 'D') + "\\",
     Outcome{"", "\\", std::string(255, 'D'), "", false, "\\" + std::string(255, 'D') + ".BAK"}},
    // the old byte limit falls between the lead and the trail byte of a "ソ"
    {"the byte limit inside a character", "C:\\" + Times(259, kSo932), std::nullopt},
    // a "\" as unit 260 after the "ソ"s, the name after it beyond the path's limit
    {"a separator as unit 260", "C:\\" + Times(256, kSo932) + "\\X",
     Outcome{"C:", "\\" + Times(256, kSo932) + "\\", "", "", false, "C:\\" + Times(256, kSo932) + "\\.BAK"}},
    {"a separator as unit 259", "C:\\" + Times(255, kSo932) + "\\X", std::nullopt},
    // names of 254, 255 and 256 units
    {"a name of 254 units", std::string(254, 'N') + ".DAT", std::nullopt},
    {"a name of 255 units", std::string(255, 'N') + ".DAT", std::nullopt},
    {"a name of 256 units", std::string(256, 'N') + ".DAT",
     Outcome{"", "", std::string(255, 'N'), ".DAT", false, std::string(255, 'N') + ".BAK"}},
    {"a name of 256 times 83 5C", Times(256, kSo932) + ".DAT", std::nullopt},
    {"a name of 256 times 95 5C", Times(256, kHyo932) + ".DAT", std::nullopt},
    // 511 bytes of name: the old cut left the lead byte of the last "表" alone
    {"a name of 511 bytes", "A" + Times(255, kHyo932) + ".DAT",
     Outcome{"", "", "A" + Times(254, kHyo932), ".DAT", false, "A" + Times(254, kHyo932) + ".BAK"}},
    // extensions of 255 and 256 units
    {"an extension of 255 units", "M." + std::string(254, 'E'), std::nullopt},
    {"an extension of 256 units", "M." + std::string(255, 'E'),
     Outcome{"", "", "M", "." + std::string(254, 'E'), false, "M.BAK"}},
};

// Every row of the tables above, the plain and the code page 932 ones as they split before.
std::vector<Cp932Path> Cp932Paths() {
  std::vector<Cp932Path> rows;
  for (const NamedSplit& r : kPlainRows) rows.push_back({std::string("plain ") + r.name, r.split.path, std::nullopt});
  for (const Cp932Split& r : kCp932Rows) {
    rows.push_back({std::string("cp932 ") + r.name, r.split.path, std::nullopt, r.text});
  }
  rows.insert(rows.end(), std::begin(kNearTheLimits), std::end(kNearTheLimits));
  return rows;
}

class Cp932PathRow : public ::testing::TestWithParam<Cp932Path> {};

}  // namespace

// Every row in code page 932, split by the old rule as the Windows side did, and in UTF-8 by the
// new one: the same pieces, wildcard and backup name but where a row says what changes. The old
// rule gave one-byte characters twice the room and cut pieces inside a character.
TEST_P(Cp932PathRow, Cp932RowsSplitAsBeforeOnceInUtf8ButNearTheLimits) {
  const Cp932Path& row = GetParam();
  const auto inCp932 = [](const std::string& utf8) {
    const std::optional<std::string> text = Convert(utf8, Encoding::kUtf8, Encoding::kCp932);
    EXPECT_TRUE(text) << "a piece cut inside a character";
    return text.value_or("?");
  };
  const PathParts old = SplitPathByBytes(row.path, IsCp932LeadByte, kCp932ByteLimits);
  const Outcome before{old.drive, old.directory, old.name, old.extension, old.wildcard, BackUpNameOf(old)};
  const std::optional<std::string> utf8 = Convert(row.path, Encoding::kCp932, Encoding::kUtf8);
  ASSERT_EQ(utf8.has_value(), row.text);
  if (!utf8) return;
  const PathParts now = SplitPath(*utf8, kWin32PathLimits);
#ifdef _WIN32
  // Here the system's split is this one.
  const std::string backup = mirut::TQevBackUpFile().MakeBackUpName(*utf8);
#else
  // Here it counts bytes: PosixSplitIsByteForByteAsBefore has it.
  const std::string backup = BackUpNameOf(now);
#endif
  const Outcome after{inCp932(now.drive), inCp932(now.directory), inCp932(now.name), inCp932(now.extension),
                      now.wildcard,       inCp932(backup)};
  const Outcome& want = row.changed ? *row.changed : before;
  EXPECT_EQ(after.drive, want.drive);
  EXPECT_EQ(after.directory, want.directory);
  EXPECT_EQ(after.name, want.name);
  EXPECT_EQ(after.extension, want.extension);
  EXPECT_EQ(after.wildcard, want.wildcard);
  EXPECT_EQ(after.backup, want.backup);
  if (row.changed) {
    EXPECT_NE(before, *row.changed) << "the row says it changes, but it came out as before";
  }
}

INSTANTIATE_TEST_SUITE_P(PathSplit, Cp932PathRow, ::testing::ValuesIn(Cp932Paths()),
                         [](const auto& info) { return TestName(info.param.name); });

#ifndef _WIN32
namespace {

struct PosixPath {
  std::string name;
  std::string path;
};

std::vector<PosixPath> PosixPaths() {
  std::vector<PosixPath> rows = {
      {"Japanese", "/home/u/セーブ/記録.DAT"},
      {"a long Japanese folder and name", "/" + Times(100, "ソ") + "/" + Times(90, "表") + ".DAT"},
      {"a folder of 5000 bytes", std::string(5000, 'D') + "/N"},
      {"a long Japanese name and extension", "/u/" + Times(86, "ソ") + "." + Times(90, "表")},
      {"ill formed bytes", "/u/\xFF\xE3\x82.\xF0\x9F"},
  };
  for (const NamedSplit& r : kPlainRows) rows.push_back({std::string("plain ") + r.name, r.split.path});
  for (const Cp932Split& r : kCp932Rows) rows.push_back({std::string("cp932 ") + r.name, r.split.path});
  return rows;
}

class PosixPathRow : public ::testing::TestWithParam<PosixPath> {};

}  // namespace

// POSIX paths are the file system's bytes: split as they were, whatever they hold.
TEST_P(PosixPathRow, PosixSplitIsByteForByteAsBefore) {
  const std::string& path = GetParam().path;
  const PathParts old = SplitPathByBytes(path, NoLeadBytes, mirut::platform::SystemPathLimits());
  const PathParts now = SplitPath(path);
  EXPECT_EQ(now.drive, old.drive);
  EXPECT_EQ(now.directory, old.directory);
  EXPECT_EQ(now.name, old.name);
  EXPECT_EQ(now.extension, old.extension);
  EXPECT_EQ(now.wildcard, old.wildcard);
  EXPECT_EQ(mirut::TQevBackUpFile().MakeBackUpName(path), BackUpNameOf(old));
}

INSTANTIATE_TEST_SUITE_P(PathSplit, PosixPathRow, ::testing::ValuesIn(PosixPaths()),
                         [](const auto& info) { return TestName(info.param.name); });
#endif

namespace {

struct UnitCount {
  const char* name;
  std::string text;
  std::size_t units;
};

const UnitCount kUnitCounts[] = {
    {"empty", "", 0},
    {"ASCII", "A", 1},
    {"U+0080", "\xC2\x80", 1},
    {"katakana", "ソ", 1},
    {"U+FFFF", "\xEF\xBF\xBF", 1},
    {"an emoji", "😀", 2},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", 2},
    {"an emoji between letters", "A😀B", 4},
    {"a continuation byte alone", "\x80", 1},
    {"a lead byte alone", "\xC2", 1},
    {"overlong in two bytes", "\xC0\xAF", 2},
    {"overlong in three bytes", "\xE0\x80\x80", 3},
    {"a surrogate", "\xED\xA0\x80", 3},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
    {"lead byte F5", "\xF5\x80\x80\x80", 4},
    {"cut short by an ASCII byte", "\xE3\x82" "A", 3},
    {"cut short by the end", "\xF0\x9F\x98", 3},
    {"FF FE", "\xFF\xFE", 2},
};

class Utf16UnitRow : public ::testing::TestWithParam<UnitCount> {};

}  // namespace

TEST_P(Utf16UnitRow, CountsAsTheWFunctionsAndIllFormedBytesOneEach) {
  EXPECT_EQ(Utf16Length(GetParam().text), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(Utf16Units, Utf16UnitRow, ::testing::ValuesIn(kUnitCounts),
                         [](const auto& info) { return TestName(info.param.name); });

namespace {

struct UnitPrefix {
  const char* name;
  std::string text;
  std::size_t units, bytes;
};

const UnitPrefix kUnitPrefixes[] = {
    {"an emoji between letters in 0", "A😀B", 0, 0},
    {"an emoji between letters in 1", "A😀B", 1, 1},
    {"an emoji between letters in 2", "A😀B", 2, 1},
    {"an emoji between letters in 3", "A😀B", 3, 5},
    {"an emoji between letters in 4", "A😀B", 4, 6},
    {"an emoji between letters in 100", "A😀B", 100, 6},
    {"two katakana in 1", "ソソ", 1, 3},
    {"two katakana in 2", "ソソ", 2, 6},
    {"empty in 5", "", 5, 0},
    {"ill formed in 2", "\xF0\x9F\x98", 2, 2},  // byte by byte
    {"an emoji in 1", "\xF0\x9F\x98\x80", 1, 0},
};

class Utf16PrefixRow : public ::testing::TestWithParam<UnitPrefix> {};

}  // namespace

TEST_P(Utf16PrefixRow, PrefixTakesWholeCharactersOnly) {
  EXPECT_EQ(Utf8PrefixOfUnits(GetParam().text, GetParam().units), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Utf16Units, Utf16PrefixRow, ::testing::ValuesIn(kUnitPrefixes),
                         [](const auto& info) { return TestName(info.param.name); });

// Every short string of bytes that matter to UTF-8 and to the split: the units agree with the
// system's converter, no piece is longer than its limit or cut inside a character, and where the
// units are bytes (ASCII, or a byte limit) the split is the old one without lead bytes.
TEST(Utf16Units, EveryShortStringAgreesWithTheSystemsConverter) {
  // The ASCII the split looks for, the bounds of the second byte's ranges, and the lead bytes
  // of each kind, well-formed or not.
  const unsigned char alphabet[] = {'A',  '\\', '.',  '*',  ':',  0x80, 0x8F, 0x90, 0x9F, 0xA0,
                                    0xBF, 0xC0, 0xC2, 0xE0, 0xE3, 0xED, 0xF0, 0xF4, 0xF5};
  const PathLimits units{PathUnit::kUtf16, 3, 2, 2, 1, 2};
  const PathLimits bytes{PathUnit::kByte, 3, 2, 2, 1, 2};
  const PathLimits roomy{PathUnit::kUtf16, 100, 100, 100, 100, 100};
  const auto same = [](const PathParts& a, const PathParts& b) {
    return a.drive == b.drive && a.directory == b.directory && a.name == b.name && a.extension == b.extension &&
           a.wildcard == b.wildcard;
  };
  std::vector<std::string> texts = {""};
  for (std::size_t from = 0, length = 1; length <= 4; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const unsigned char b : alphabet) texts.push_back(texts[i] + static_cast<char>(b));
    }
    from = to;
  }
  int beyondAscii = 0;  // well-formed strings with a character beyond ASCII
  for (const std::string& s : texts) {
    const std::optional<std::u16string> system = ToUtf16(s, Encoding::kUtf8);
    const PathParts split = SplitPath(s, units);
    const PathParts whole = SplitPath(s, roomy);
    ASSERT_EQ(whole.WithoutExtension() + whole.extension, s);
    const std::pair<const std::string*, std::size_t> pieces[] = {
        {&split.drive, units.drive}, {&split.directory, units.directory}, {&split.name, units.name},
        {&split.extension, units.extension}};
    for (const auto& [piece, limit] : pieces) {
      ASSERT_LE(Utf16Length(*piece), limit) << s;
      if (system) {
        ASSERT_TRUE(ToUtf16(*piece, Encoding::kUtf8)) << s << " gave " << *piece;
      }
    }
    ASSERT_TRUE(same(SplitPath(s, bytes), SplitPathByBytes(s, NoLeadBytes, bytes))) << s;
    if (Utf16Length(s) == s.size() && system) {
      ASSERT_TRUE(same(split, SplitPathByBytes(s, NoLeadBytes, bytes))) << s;
    }
    if (!system) continue;
    if (system->size() < s.size()) ++beyondAscii;
    ASSERT_EQ(Utf16Length(s), system->size()) << s;
    for (std::size_t n = 0; n <= system->size(); ++n) {
      // The longest whole prefix within n units: well-formed, and the next character too long.
      const std::size_t end = Utf8PrefixOfUnits(s, n);
      const std::optional<std::u16string> prefix = ToUtf16(s.substr(0, end), Encoding::kUtf8);
      ASSERT_TRUE(prefix && prefix->size() <= n) << s << " in " << n;
      std::size_t next = end + 1;
      while (next <= s.size() && !ToUtf16(s.substr(0, next), Encoding::kUtf8)) ++next;
      if (next <= s.size()) {
        ASSERT_GT(ToUtf16(s.substr(0, next), Encoding::kUtf8)->size(), n) << s << " in " << n;
      }
    }
  }
  EXPECT_GT(beyondAscii, 1000);  // the converter took them, not only ASCII
}
