// Code page 932 on Windows: the system's lead bytes keep a path's pieces whole.
#include <gtest/gtest.h>

#include <string>

#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "platform/codepage.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;

namespace {

// "ソフト" in code page 932: the trail byte of its first character is '\'.
const std::string kSoft = "\x83\x5C\x83\x74\x83\x67";

}  // namespace

TEST(CodePage932Win32, SystemLeadBytesKeepTheDirectoryWhole) {
  ExpectCodePage932();
  EXPECT_TRUE(mirut::platform::IsSystemLeadByte(0x83));
  EXPECT_TRUE(mirut::platform::IsSystemLeadByte(0xE0));
  EXPECT_FALSE(mirut::platform::IsSystemLeadByte('\\'));
  EXPECT_FALSE(mirut::platform::IsSystemLeadByte(0xA7));  // half-width katakana: one byte

  const std::string path = "C:\\" + kSoft + "\\MIRUT01.DAT";
  const mirut::PathParts parts = mirut::SplitPath(path);
  EXPECT_EQ(parts.drive, "C:");
  EXPECT_EQ(parts.directory, "\\" + kSoft + "\\");
  EXPECT_EQ(parts.name, "MIRUT01");
  EXPECT_EQ(parts.extension, ".DAT");
  TQevBackUpFile bk;
  EXPECT_EQ(bk.MakeBackUpName(path), "C:\\" + kSoft + "\\MIRUT01.BAK");
  // 表.DAT: the name is the whole character, not the part after its trail byte.
  EXPECT_EQ(bk.MakeBackUpName("C:\\GAME\\\x95\x5C.DAT"), "C:\\GAME\\\x95\x5C.BAK");
  // A path the system takes (178 characters) has 274 bytes here: cut at 260 bytes, its backup
  // would be named in the folder above.
  std::string deep = "C:";
  for (int i = 0; i < 32; ++i) deep += (i % 8 == 0 ? "\\" + std::string(16, 'D') : "") + kSoft;
  EXPECT_EQ(bk.MakeBackUpName(deep + "\\MIRUT01.DAT"), deep + "\\MIRUT01.BAK");
  // A '*' beyond the longest path the system takes is not seen.
  EXPECT_FALSE(mirut::SplitPath("C:\\" + std::string(600, 'N') + "*").wildcard);
}
