// Taking a path apart into drive, directory, name and extension, in UTF-8 and in code page 932,
// within the limits of the Windows path API.
#include "components/pathsplit.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "platform/path_limits.h"

using mirut::PathParts;
using mirut::SplitPath;
using mirut::platform::IsCp932LeadByte;
using mirut::platform::kWin32PathLimits;

namespace {

struct SplitCase {
  std::string path;
  std::string drive, directory, name, extension;
  bool wildcard;
};

// The pieces, which of them are present, and the path they give back joined.
void ExpectParts(const PathParts& p, const SplitCase& c) {
  SCOPED_TRACE(c.path);
  EXPECT_EQ(p.drive, c.drive);
  EXPECT_EQ(p.directory, c.directory);
  EXPECT_EQ(p.name, c.name);
  EXPECT_EQ(p.extension, c.extension);
  EXPECT_EQ(p.wildcard, c.wildcard);
  EXPECT_EQ(p.HasDrive(), !c.drive.empty());
  EXPECT_EQ(p.HasDirectory(), !c.directory.empty());
  EXPECT_EQ(p.HasName(), !c.name.empty());
  EXPECT_EQ(p.HasExtension(), !c.extension.empty());
  EXPECT_EQ(p.WithoutExtension() + p.extension, c.path);
}

bool NoLeadBytes(unsigned char) { return false; }

}  // namespace

TEST(PathSplit, SplitsIntoDriveDirectoryNameAndExtension) {
  const SplitCase cases[] = {
      {"C:\\GAME\\SAVE\\MIRUT03.DAT", "C:", "\\GAME\\SAVE\\", "MIRUT03", ".DAT", false},
      {"mirut01.dat", "", "", "mirut01", ".dat", false},
      {".DAT", "", "", "", ".DAT", false},
      {"C:\\GAME.V2\\MIRUT03", "C:", "\\GAME.V2\\", "MIRUT03", "", false},
      {"C:\\GAME\\MIRUT03.DAT.OLD", "C:", "\\GAME\\", "MIRUT03.DAT", ".OLD", false},
      {"C:\\GA*E\\MIRUT03.DAT", "C:", "\\GA*E\\", "MIRUT03", ".DAT", false},
      {"C:\\GAME\\*.DAT", "C:", "\\GAME\\", "*", ".DAT", true},
      {"C:\\GAME\\MIRUT?.DAT", "C:", "\\GAME\\", "MIRUT?", ".DAT", true},
      {"C:\\GAME\\", "C:", "\\GAME\\", "", "", false},
      {"C:\\GAME\\..", "C:", "\\GAME\\..", "", "", false},
      {"C:\\GAME\\.", "C:", "\\GAME\\.", "", "", false},
      {"C:\\GAME\\...", "C:", "\\GAME\\", "..", ".", false},
      {"C:MIRUT01.DAT", "C:", "", "MIRUT01", ".DAT", false},
      {"C:", "C:", "", "", "", false},
      {"GAME:1\\A:B", "", "GAME:1\\", "A:B", "", false},
      {"C:/GAME\\SAVE/MIRUT01.DAT", "C:", "/GAME\\SAVE/", "MIRUT01", ".DAT", false},
      {"/home/u/save/MIRUT01.DAT", "", "/home/u/save/", "MIRUT01", ".DAT", false},
      {"/home/u/.save/MIRUT01", "", "/home/u/.save/", "MIRUT01", "", false},
      {"MIRUT01", "", "", "MIRUT01", "", false},
      {"C:\\GAME\\MIRUT.EXE", "C:", "\\GAME\\", "MIRUT", ".EXE", false},
      {"", "", "", "", "", false},
  };
  for (const SplitCase& c : cases) ExpectParts(SplitPath(c.path), c);
}

// Code page 932: "ソ" is 83 5C and "表" is 95 5C, their second byte the same as '\'.
TEST(PathSplit, Cp932TrailBytesAreNeverSeparatorsDotsOrWildcards) {
  const SplitCase cases[] = {
      // C:\ソフト\MIRUT01.DAT
      {"C:\\\x83\x5C\x83\x74\x83\x67\\MIRUT01.DAT", "C:", "\\\x83\x5C\x83\x74\x83\x67\\", "MIRUT01",
       ".DAT", false},
      // C:\GAME\表.DAT
      {"C:\\GAME\\\x95\x5C.DAT", "C:", "\\GAME\\", "\x95\x5C", ".DAT", false},
      // C:\ソ
      {"C:\\\x83\x5C", "C:", "\\", "\x83\x5C", "", false},
      // C:\GA*ソ.DAT: the wildcard stays in the last component
      {"C:\\GA*\x83\x5C.DAT", "C:", "\\", "GA*\x83\x5C", ".DAT", true},
      // a lead byte with nothing after it stands alone
      {"C:\\GAME\\AB\x83", "C:", "\\GAME\\", "AB\x83", "", false},
      // a lead byte takes the ':' after it, so there is no drive
      {"\x83:\\X", "", "\x83:\\", "X", "", false},
  };
  for (const SplitCase& c : cases) ExpectParts(SplitPath(c.path, IsCp932LeadByte, kWin32PathLimits), c);
}

// The same bytes read without lead bytes (as UTF-8 never has them) split at the trail byte:
// this is what the code-page-aware scan prevents.
TEST(PathSplit, LeadBytePredicateDecidesWhereTheTrailByteBelongs) {
  const PathParts plain = SplitPath("C:\\GAME\\\x95\x5C.DAT", NoLeadBytes, kWin32PathLimits);
  EXPECT_EQ(plain.directory, "\\GAME\\\x95\\");
  EXPECT_EQ(plain.name, "");
  EXPECT_FALSE(SplitPath("C:\\GA*\x83\x5C.DAT", NoLeadBytes, kWin32PathLimits).wildcard);
}

TEST(PathSplit, Win32LimitsLookAtTheFirst260BytesAndCutEachPiece) {
  // 3 + 250 + 1 bytes of directory, then the name is cut after its sixth byte.
  const std::string dir(250, 'D');
  const PathParts cut = SplitPath("C:\\" + dir + "\\" + std::string(40, 'N') + ".DAT", NoLeadBytes,
                                  kWin32PathLimits);
  EXPECT_EQ(cut.directory, "\\" + dir + "\\");
  EXPECT_EQ(cut.name, "NNNNNN");
  EXPECT_EQ(cut.extension, "");

  // A "*" beyond the first 260 bytes is not seen.
  EXPECT_FALSE(SplitPath("C:\\" + std::string(300, 'N') + "*", NoLeadBytes, kWin32PathLimits).wildcard);

  const mirut::platform::PathLimits wide{1000, 2, 255, 255, 255};
  const PathParts pieces = SplitPath("C:\\" + std::string(300, 'D') + "\\" + std::string(300, 'N') +
                                         "." + std::string(300, 'E'),
                                     NoLeadBytes, wide);
  EXPECT_EQ(pieces.drive, "C:");
  EXPECT_EQ(pieces.directory, "\\" + std::string(254, 'D'));
  EXPECT_EQ(pieces.name, std::string(255, 'N'));
  EXPECT_EQ(pieces.extension, "." + std::string(254, 'E'));
}
