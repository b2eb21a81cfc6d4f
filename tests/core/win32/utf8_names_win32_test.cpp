// UTF-8 inside, UTF-16 at the system: texts convert whole or not at all, every message reaches
// the caller in UTF-8 whatever the system's code page, and a save in a folder named in any script
// is read, written, backed up beside itself and kept in the history.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/folders.h"
#include "platform/win32/wide_text.h"
#include "text/fieldtext.h"
#include "support/image.h"
#include "support/param_name.h"
#include "support/temp_dir.h"
#include "support/win32_text.h"

using namespace mirut::test;
using mirut::BackupHistory;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;

namespace {

// The texts as UTF-8 bytes, so that a conversion that does nothing or mangles shows.
const std::string kFile = "\xEF\xBE\x8C\xEF\xBD\xA7\xEF\xBD\xB2\xEF\xBE\x99\x20";  // "ﾌｧｲﾙ "
const std::string kCannotOpen =
    "\x20\xE3\x81\xAF\xE9\x96\x8B\xE3\x81\x91\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";
const std::string kCannotCreate =
    "\x20\xE3\x82\x92\xE4\xBD\x9C\xE6\x88\x90\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93";
const std::string kBackUpFailed =
    "\xE3\x83\x90\xE3\x83\x83\xE3\x82\xAF\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97\xE5\x87\xA6\xE7\x90\x86"
    "\xE3\x81\xA7\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\x8C\xE7\x99\xBA\xE7\x94\x9F\xE3\x81\x97"
    "\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82";

}  // namespace

namespace {

struct Conversion {
  const char* what;
  std::string utf8;
  std::optional<std::wstring> wide;
};

const Conversion kConversions[] = {
    {"empty", "", L""},
    {"ASCII", "C:\\GAME\\MIRUT01.DAT", L"C:\\GAME\\MIRUT01.DAT"},
    {"Japanese, whose code page 932 bytes hold '\\'", "\xE3\x82\xBD\xE8\xA1\xA8", L"\u30BD\u8868"},
    {"Chinese outside code page 932", "\xE9\x99\x88\xE4\xBC\x9F", L"\u9648\u4F1F"},
    {"outside the BMP: two units", "\xF0\x9F\x98\x80", L"\U0001F600"},
    {"a byte that starts nothing", "A\xFF", std::nullopt},
    {"a sequence cut short", "\xE3\x82", std::nullopt},
    {"an overlong '/'", "\xC0\xAF", std::nullopt},
    {"a surrogate spelled in UTF-8", "\xED\xA0\x80", std::nullopt},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"a NUL, which would end the name early", std::string("A\0B", 3), std::nullopt},
};

class ConversionRow : public ::testing::TestWithParam<Conversion> {};

}  // namespace

TEST_P(ConversionRow, ConvertsWholeOrNotAtAll) {
  using mirut::platform::win32::ToUtf8;
  using mirut::platform::win32::ToWide;
  const Conversion& c = GetParam();
  EXPECT_EQ(ToWide(c.utf8), c.wide);
  if (c.wide) {
    EXPECT_EQ(ToUtf8(*c.wide), c.utf8);
  }
}

INSTANTIATE_TEST_SUITE_P(WideTextWin32, ConversionRow, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return TestName(info.param.what); });

TEST(WideTextWin32, AnEmojiIsTwoUnitsAndALoneSurrogateHasNoUtf8Spelling) {
  using mirut::platform::win32::ToUtf8;
  using mirut::platform::win32::ToWide;
  EXPECT_EQ(ToWide("\xF0\x9F\x98\x80")->size(), 2u);
  // A lone surrogate, which a name on an NTFS volume may hold, has no UTF-8 spelling.
  EXPECT_EQ(ToUtf8(std::wstring(1, L'\xD800')), std::nullopt);
  EXPECT_EQ(ToUtf8(std::wstring{L'\xDE00', L'\xD83D'}), std::nullopt);
}

// None of these depends on the system's code page: run under 1252 they are the same bytes.
TEST(Utf8TextsWin32, MessagesReachTheCallerInUtf8) {
  TempDir tmp;
  TQevFileDump image;
  image.FileName = tmp.path();  // a folder
  EXPECT_FALSE(image.WriteFile());
  EXPECT_EQ(image.ErrMsg, kFile + tmp.path() + kCannotCreate);

  TQevBackUpFile bk;
  bk.OrgFileName = tmp.File("GONE.DAT");
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailed);

  // "１２" typed in a field arrives in UTF-8 and is quoted as it came.
  try {
    mirut::StrToInt("\xEF\xBC\x91\xEF\xBC\x92");
    ADD_FAILURE() << "parsed";
  } catch (const mirut::EConvertError& e) {
    EXPECT_EQ(std::string(e.what()),
              "\x27\xEF\xBC\x91\xEF\xBC\x92\x27\x20\xE3\x81\xAF\xE6\x95\xB4\xE6\x95\xB0\xE3\x81\xA7\xE3\x81\xAF"
              "\xE3\x81\x82\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93");
  }
  const mirut::RangeCheck check = mirut::CheckFieldRange("100", 99);
  EXPECT_EQ(check.message,
            "\xE5\x80\xA4\xE3\x81\x8C\xE7\x84\xA1\xE5\x8A\xB9\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\xE6\x9C\x89"
            "\xE5\x8A\xB9\xE5\x80\xA4\xE3\x81\xAF\xEF\xBC\x88" "0" "\xEF\xBD\x9E" "99" "\xEF\xBC\x89\xE3\x81\xA7"
            "\xE3\x81\x99\xE3\x80\x82");
  EXPECT_EQ(check.caption, "\xE5\x85\xA5\xE5\x8A\x9B\xE7\xA2\xBA\xE8\xAA\x8D");
}

// The folder is made, and the files looked at, by the names the system holds, in UTF-16 written
// here; the core gets them in UTF-8. A name spelled through any code page would miss them.
TEST(Utf8NamesWin32, ASaveInAFolderNamedInAnyScriptIsReadWrittenBackedUpAndKept) {
  const struct {
    const char* what;
    std::string folder;
    std::wstring wideFolder;
    std::string upperFolder;  // as the history's note spells it: without regard to case
    std::string name, bak;
    std::wstring wideName, wideBak;
  } cases[] = {
      {"Chinese outside code page 932", "\xE8\xB5\xB5\xE4\xB8\xBD", L"\u8D75\u4E3D", "\xE8\xB5\xB5\xE4\xB8\xBD",
       "MIRUT01.DAT", "MIRUT01.BAK", L"MIRUT01.DAT", L"MIRUT01.BAK"},
      {"Korean", "\xED\x95\x9C\xEA\xB8\x80", L"\uD55C\uAE00", "\xED\x95\x9C\xEA\xB8\x80", "MIRUT01.DAT",
       "MIRUT01.BAK", L"MIRUT01.DAT", L"MIRUT01.BAK"},
      {"outside the BMP, the folder and the save", "\xF0\x9F\x98\x80", L"\U0001F600", "\xF0\x9F\x98\x80",
       "\xF0\x9F\x98\x80.DAT", "\xF0\x9F\x98\x80.BAK", L"\U0001F600.DAT", L"\U0001F600.BAK"},
      {"Latin with a diacritic, outside code page 932", "M\xC3\xBCller", L"M\u00FCller", "M\xC3\x9CLLER",
       "MIRUT01.DAT", "MIRUT01.BAK", L"MIRUT01.DAT", L"MIRUT01.BAK"},
      {"Japanese", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", L"\u30BD\u30D5\u30C8",
       "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", "MIRUT01.DAT", "MIRUT01.BAK", L"MIRUT01.DAT", L"MIRUT01.BAK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::wstring wideFolder = ToUtf16(tmp.path()) + L"\\" + c.wideFolder;
    ASSERT_TRUE(::CreateDirectoryW(wideFolder.c_str(), nullptr));
    const std::string folder = tmp.File(c.folder);
    const std::string save = folder + "\\" + c.name;

    TQevFileDump image;
    Fill(image, PatternBytes(9642));
    image.FileName = save;
    ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
    EXPECT_NE(::GetFileAttributesW((wideFolder + L"\\" + c.wideName).c_str()), INVALID_FILE_ATTRIBUTES);

    // A write as the editors make it: the .BAK first, beside the save.
    TQevBackUpFile bk;
    bk.OrgFileName = save;
    ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    EXPECT_EQ(bk.BackUpFileName, folder + "\\" + c.bak);
    EXPECT_NE(::GetFileAttributesW((wideFolder + L"\\" + c.wideBak).c_str()), INVALID_FILE_ATTRIBUTES);
    BackupHistory history(folder + "\\history");
    const std::string copy = history.Keep(save);
    ASSERT_FALSE(copy.empty()) << history.ErrMsg;
    Fill(image, std::string(9642, 'N'));
    ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;

    TQevFileDump read;
    read.FileName = save;
    ASSERT_TRUE(read.ReadFile()) << read.ErrMsg;
    EXPECT_TRUE(ImageBytes(read) == std::string(9642, 'N'));
    EXPECT_TRUE(ReadAll(bk.BackUpFileName) == PatternBytes(9642));
    EXPECT_TRUE(ReadAll(copy) == PatternBytes(9642));
    const auto copies = history.List(save);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].path, copy);
    EXPECT_TRUE(copies[0].first);
    std::string upperName = c.name;
    for (char& ch : upperName) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    std::string note = ReadAll(history.FolderFor(save) + "\\path.txt");
    while (!note.empty() && (note.back() == '\n' || note.back() == '\r')) note.pop_back();
    EXPECT_EQ(note, mirut::platform::CanonicalPath(tmp.path()).value() + "\\" + c.upperFolder + "\\" + upperName);
    EXPECT_EQ(Names(folder), (std::set<std::string>{c.name, c.bak, "history"})) << "a temp file was left";

    // The name stands in the message as it is.
    image.FileName = folder + "\\MIRUT02.DAT";
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, kFile + image.FileName + kCannotOpen);
  }
}

// Read through any code page such a name would be some other name, which might exist: it opens
// nothing, and nothing is made under any name of it.
TEST(Utf8NamesWin32, ANameThatIsNotUtf8OpensNothingAndMakesNothing) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"a byte that starts nothing", "\xFF.DAT"},
      {"an overlong '/'", "A\xC0\xAF" "B.DAT"},
      {"a surrogate spelled in UTF-8", "\xED\xA0\x80.DAT"},
      {"a NUL after a name that exists", std::string("MIRUT01.DAT\0.OLD", 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string save = tmp.File("MIRUT01.DAT");
    WriteAll(save, "the save");
    const std::string bad = tmp.File(c.name);

    TQevFileDump image;
    image.FileName = bad;
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, kFile + bad + kCannotOpen);
    Fill(image, "written");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, kFile + bad + kCannotCreate);

    TQevBackUpFile bk;
    bk.OrgFileName = save;
    bk.BackUpFileName = bad;
    EXPECT_FALSE(bk.DoBackUp());
    bk.OrgFileName = bad;
    bk.BackUpFileName = tmp.File("COPY.BAK");
    EXPECT_FALSE(bk.DoBackUp());
    EXPECT_FALSE(mirut::platform::RegularFileState(bad));

    EXPECT_EQ(Names(tmp.path()), (std::set<std::string>{"MIRUT01.DAT"}));
    EXPECT_EQ(ReadAll(save), "the save");
  }
}
