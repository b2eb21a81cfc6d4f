// Code page 932 on Windows: the system's lead bytes keep a path's pieces whole, a save in a folder
// named in it is read, written and backed up beside itself, and every message is entirely in it.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/codepage.h"
#include "platform/native_text.h"
#include "text/fieldtext.h"
#include "support/image.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::NativeText;

namespace {

// The texts in code page 932, byte for byte, so that a conversion that does nothing shows.
const std::string kFile = "\xCC\xA7\xB2\xD9 ";  // "ﾌｧｲﾙ ": half-width, one byte each
const std::string kCannotOpen = " \x82\xCD\x8A\x4A\x82\xAF\x82\xDC\x82\xB9\x82\xF1";
const std::string kCannotCreate = " \x82\xF0\x8D\xEC\x90\xAC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
const std::string kBackUpFailedInCp932 =
    "\x83\x6F\x83\x62\x83\x4E\x83\x41\x83\x62\x83\x76\x8F\x88\x97\x9D\x82\xC5\x83\x47\x83\x89"
    "\x81\x5B\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";
// "ソフト": the trail byte of its first character is '\'.
const std::string kSoft = "\x83\x5C\x83\x74\x83\x67";

}  // namespace

TEST(CodePage932Win32, SaveInAFolderNamedInCp932IsReadWrittenAndBackedUpBesideIt) {
  ExpectCodePage932();
  TempDir tmp;
  const std::string folder = tmp.File(kSoft);
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string save = folder + "\\MIRUT01.DAT";

  TQevFileDump image;
  Fill(image, "save data");
  image.FileName = save;
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(bk.BackUpFileName, folder + "\\MIRUT01.BAK");
  EXPECT_EQ(Names(folder), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
  image.FileName = bk.BackUpFileName;
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  EXPECT_EQ(ImageBytes(image), "save data");

  // The name as it is, the rest of the message in the same code page.
  image.FileName = folder + "\\MIRUT02.DAT";
  EXPECT_FALSE(image.ReadFile());
  EXPECT_EQ(image.ErrMsg, kFile + image.FileName + kCannotOpen);
}

TEST(CodePage932Win32, MessagesAreEntirelyInTheSystemsCodePage) {
  ExpectCodePage932();
  EXPECT_EQ(NativeText("ﾌｧｲﾙ "), kFile);
  EXPECT_EQ(NativeText("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"),
            "\xBD\xC4\xD8\xB0\xD1\x82\xD6\x82\xCC\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\xB4\xD7\xB0");

  TempDir tmp;
  TQevFileDump image;
  image.FileName = tmp.path();  // a folder
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, kFile + tmp.path() + kCannotCreate);

  TQevBackUpFile bk;
  bk.OrgFileName = tmp.File("GONE.DAT");
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailedInCp932);

  // "１２" typed in the field comes in code page 932 and is quoted as it came.
  try {
    mirut::StrToInt("\x82\x50\x82\x51");
    ADD_FAILURE() << "parsed";
  } catch (const mirut::EConvertError& e) {
    EXPECT_EQ(std::string(e.what()),
              "'\x82\x50\x82\x51' \x82\xCD\x90\xAE\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC"
              "\x82\xB9\x82\xF1");
  }
  const mirut::RangeCheck check = mirut::CheckFieldRange("100", 99);
  EXPECT_EQ(check.message,
            "\x92\x6C\x82\xAA\x96\xB3\x8C\xF8\x82\xC5\x82\xB7\x81\x42\x97\x4C\x8C\xF8\x92\x6C\x82\xCD"
            "\x81\x69" "0" "\x81\x60" "99" "\x81\x6A\x82\xC5\x82\xB7\x81\x42");
  EXPECT_EQ(check.caption, "\x93\xFC\x97\xCD\x8A\x6D\x94\x46");
}
