// The backup copier: the .BAK's name, the copy and its failures, trimmed names, restore and
// delete, with the messages each failure leaves.
#include "components/qevbkup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/image.h"
#include "support/messages.h"
#include "support/temp_dir.h"

using mirut::TQevBackUpFile;
using mirut::test::kBackUpFailed;
using mirut::test::kDeleteFailed;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace fs = std::filesystem;

namespace {

// The texts are compared byte for byte. In order they say: no file to back up was named, the name
// contains a wildcard, no restore target was named, no restore source was named, the restore
// failed, no file to delete was named.
const std::string kNoOrgName = "バックアップ対象のファイル名が指定されていません。";
const std::string kWildcard = "ファイル名にワイルドカードが含まれています。";
const std::string kNoRestoreTarget = "復元先のファイル名が指定されていません。";
const std::string kNoRestoreSource = "復元もとのファイル名が指定されていません。";
const std::string kRestoreFailed = "復元処理でエラーが発生しました。";
const std::string kNoDeleteName = "削除するファイル名が指定されていません。";

// Any message a test finds still in place shows that the operation left ErrMsg alone.
const std::string kEarlier = "earlier message";

}  // namespace

// Only the part after the last slash, backslash or drive colon counts as the file name, so the dot
// in GAME.V2 is no extension and the asterisk in GA*E is no wildcard. Just the last extension
// goes: MIRUT03.DAT.OLD becomes MIRUT03.DAT.BAK. A bare .DAT or an empty path leaves no stem and
// gets the fallback name, while a path ending in a folder separator simply gains .BAK.
TEST(QevBackUpFile, MakeBackUpNameReplacesTheExtensionWithBak) {
  const struct {
    std::string path, backup;
  } cases[] = {
      {"C:\\GAME\\SAVE\\MIRUT03.DAT", "C:\\GAME\\SAVE\\MIRUT03.BAK"},
      {"mirut01.dat", "mirut01.BAK"},
      {".DAT", "~QEVBKUP.BAK"},
      {"", "~QEVBKUP.BAK"},
      {"C:\\GAME.V2\\MIRUT03", "C:\\GAME.V2\\MIRUT03.BAK"},
      {"C:\\GAME\\MIRUT03.DAT.OLD", "C:\\GAME\\MIRUT03.DAT.BAK"},
      {"C:\\GA*E\\MIRUT03.DAT", "C:\\GA*E\\MIRUT03.BAK"},
      {"C:\\GAME\\", "C:\\GAME\\.BAK"},
      {"C:\\GAME\\..", "C:\\GAME\\...BAK"},
      {"C:MIRUT01.DAT", "C:MIRUT01.BAK"},
      {"C:\\GAME\\MIRUT01.BAK", "C:\\GAME\\MIRUT01.BAK"},
      {"C:\\GAME\\*.DAT", ""},
      {"C:\\GAME\\MIRUT0?.DAT", ""},
      {"/home/u/save/MIRUT01.DAT", "/home/u/save/MIRUT01.BAK"},
      {"/home/u/save.d/MIRUT01", "/home/u/save.d/MIRUT01.BAK"},
      {"/home/u/save/*.DAT", ""},
  };
  for (const auto& c : cases) {
    TQevBackUpFile bk;
    bk.ErrMsg = kEarlier;
    EXPECT_EQ(bk.MakeBackUpName(c.path), c.backup) << c.path;
    // An empty result is the sign of failure, so the expected name also decides which message is
    // due.
    EXPECT_EQ(bk.ErrMsg, c.backup.empty() ? kWildcard : kEarlier) << c.path;
  }
}

TEST(QevBackUpFile, BackUpCopiesExactlyAndASecondBackUpOverwritesTheFirst) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  // 204,817 bytes is an odd length, so a copy made in blocks smaller than the file, of any even
  // size, has to handle a partial last block.
  const std::string first = mirut::test::PatternBytes(200 * 1024 + 17);
  WriteAll(save, first);

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  bk.ErrMsg = kEarlier;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  // DoBackUp stores the name it derived in the property, where a later DoRestore or DoDelete finds
  // it.
  EXPECT_EQ(bk.BackUpFileName, dir.File("MIRUT01.BAK"));
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), first);
  EXPECT_EQ(bk.ErrMsg, kEarlier);

  // Shorter than the first, so a copy that does not truncate shows.
  WriteAll(save, "second");
  // Clearing the name makes the copier derive it again, which leads to the same .BAK and so to the
  // overwrite.
  bk.BackUpFileName = "";
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "second");
  EXPECT_EQ(ReadAll(save), "second");
  EXPECT_EQ(bk.ErrMsg, kEarlier);
}

TEST(QevBackUpFile, NamesAreTrimmedButThePropertiesAreNot) {
  TempDir dir;
  const std::string save = dir.File("MIRUT02.DAT");
  WriteAll(save, "data");

  TQevBackUpFile bk;
  bk.OrgFileName = " \t" + save + "\r\n";
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(bk.OrgFileName, " \t" + save + "\r\n");
  // The derived name is built from the trimmed file name, so none of the surrounding blanks reach
  // it.
  EXPECT_EQ(bk.BackUpFileName, dir.File("MIRUT02.BAK"));
  EXPECT_EQ(ReadAll(dir.File("MIRUT02.BAK")), "data");

  // 0x1F is the last control character before the space and is trimmed like one. A name the caller
  // supplied is used trimmed but stays in the property as given.
  bk.BackUpFileName = "  " + dir.File("OTHER.BAK") + "\x1f";
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(bk.BackUpFileName, "  " + dir.File("OTHER.BAK") + "\x1f");
  EXPECT_EQ(ReadAll(dir.File("OTHER.BAK")), "data");
}

// A backup name of only blanks and control characters is no name: the backup's name is derived.
TEST(QevBackUpFile, BlankBackUpFileNameIsDerivedFromTheFile) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "data");
  for (const std::string blank : {"", "   ", "\t\r\n ", "\x1f"}) {
    TQevBackUpFile bk;
    bk.OrgFileName = save;
    bk.BackUpFileName = blank;
    bk.ErrMsg = kEarlier;
    EXPECT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    EXPECT_EQ(bk.BackUpFileName, dir.File("MIRUT01.BAK"));
    EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "data");
    EXPECT_EQ(bk.ErrMsg, kEarlier);
    // Without this the next blank name could pass on the backup left by the previous one.
    fs::remove(dir.File("MIRUT01.BAK"));
  }
}

TEST(QevBackUpFile, BlankOrgFileNameCopiesNothing) {
  TempDir dir;
  for (const std::string blank : {"", "   ", "\t\r\n "}) {
    TQevBackUpFile bk;
    bk.OrgFileName = blank;
    // A usable target is set, so the blank source alone can be the cause of the failure.
    bk.BackUpFileName = dir.File("MIRUT01.BAK");
    EXPECT_FALSE(bk.DoBackUp());
    EXPECT_EQ(bk.ErrMsg, kNoOrgName);
    EXPECT_EQ(bk.BackUpFileName, dir.File("MIRUT01.BAK"));
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(QevBackUpFile, WildcardInTheFileNameFailsAndLeavesNoBackUpName) {
  TQevBackUpFile bk;
  bk.OrgFileName = "C:\\GAME\\*.DAT";
  EXPECT_FALSE(bk.DoBackUp());
  // The empty BackUpFileName forces a derivation, and that fails first, so its own message remains
  // and not the general copy error.
  EXPECT_EQ(bk.ErrMsg, kWildcard);
  EXPECT_EQ(bk.BackUpFileName, "");
}

TEST(QevBackUpFile, FailedCopiesReportTheBackUpError) {
  TempDir dir;
  fs::create_directory(dir.File("FOLDER.DAT"));
  WriteAll(dir.File("MIRUT01.DAT"), "data");
  // GONE.BAK is the name derived for the missing GONE.DAT. A copier that opened the target before
  // the source would empty this older backup.
  WriteAll(dir.File("GONE.BAK"), "older backup");
  const struct {
    const char* what;
    std::string org, backup;
  } cases[] = {
      {"missing source", dir.File("GONE.DAT"), ""},
      {"source is a folder", dir.File("FOLDER.DAT"), ""},
      {"target folder missing", dir.File("MIRUT01.DAT"), dir.File("NOWHERE/MIRUT01.BAK")},
      {"target is a folder", dir.File("MIRUT01.DAT"), dir.File("FOLDER.DAT")},
  };
  for (const auto& c : cases) {
    TQevBackUpFile bk;
    bk.OrgFileName = c.org;
    bk.BackUpFileName = c.backup;
    EXPECT_FALSE(bk.DoBackUp()) << c.what;
    EXPECT_EQ(bk.ErrMsg, kBackUpFailed) << c.what;
  }
  EXPECT_EQ(ReadAll(dir.File("GONE.BAK")), "older backup");
  EXPECT_TRUE(fs::is_directory(dir.File("FOLDER.DAT")));
  // A missing target folder is an error; the copier must not create it.
  EXPECT_FALSE(fs::exists(dir.File("NOWHERE")));
}

// A save file named *.BAK has itself as its derived backup.
TEST(QevBackUpFile, CopyOntoItselfFailsAndKeepsTheFile) {
  TempDir dir;
  WriteAll(dir.File("MIRUT01.BAK"), "the only copy");
  TQevBackUpFile bk;
  bk.OrgFileName = dir.File("MIRUT01.BAK");
  // Replacing .BAK with .BAK gives the source's own name. Opening that as a target and truncating
  // it would destroy the data before it was read.
  EXPECT_FALSE(bk.DoBackUp());
  EXPECT_EQ(bk.ErrMsg, kBackUpFailed);
  EXPECT_EQ(bk.BackUpFileName, dir.File("MIRUT01.BAK"));
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "the only copy");
}

TEST(QevBackUpFile, RestoreNeedsBothNamesAndAReadableBackUp) {
  TempDir dir;
  WriteAll(dir.File("MIRUT01.DAT"), "current");
  // The first row lacks both names and expects the target's message, which fixes the order of the
  // checks: target, then source, then the copy.
  const struct {
    std::string org, backup, message;
  } cases[] = {
      {"", "", kNoRestoreTarget},
      {" ", dir.File("MIRUT01.BAK"), kNoRestoreTarget},
      {dir.File("MIRUT01.DAT"), "\t", kNoRestoreSource},
      {dir.File("MIRUT01.DAT"), dir.File("MIRUT01.BAK"), kRestoreFailed},  // no backup there
  };
  for (const auto& c : cases) {
    TQevBackUpFile bk;
    bk.OrgFileName = c.org;
    bk.BackUpFileName = c.backup;
    EXPECT_FALSE(bk.DoRestore()) << c.org << " / " << c.backup;
    EXPECT_EQ(bk.ErrMsg, c.message) << c.org << " / " << c.backup;
  }
  // The last row names a real target but no existing backup, so a restore that truncated the
  // target before opening the backup would show here.
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.DAT")), "current");
}

TEST(QevBackUpFile, RestoreCopiesTheBackUpOverTheFile) {
  TempDir dir;
  WriteAll(dir.File("MIRUT01.DAT"), "as it was");
  TQevBackUpFile bk;
  bk.OrgFileName = dir.File("MIRUT01.DAT");
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  WriteAll(dir.File("MIRUT01.DAT"), "spoilt by a later write");

  bk.ErrMsg = kEarlier;
  // The restore has its source only because DoBackUp filled in BackUpFileName; with that blank it
  // would stop at kNoRestoreSource.
  ASSERT_TRUE(bk.DoRestore());
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.DAT")), "as it was");
  EXPECT_EQ(bk.ErrMsg, kEarlier);
}

TEST(QevBackUpFile, DeleteRemovesTheBackUpAndAcceptsOneThatIsNotThere) {
  TempDir dir;
  WriteAll(dir.File("MIRUT01.BAK"), "backup");
  TQevBackUpFile bk;
  bk.ErrMsg = kEarlier;
  bk.BackUpFileName = " " + dir.File("MIRUT01.BAK") + " ";
  EXPECT_TRUE(bk.DoDelete());
  EXPECT_FALSE(fs::exists(dir.File("MIRUT01.BAK")));
  // The file is already gone, and that counts as success because the wanted state is reached. A
  // blank name, tested below, is an error instead.
  EXPECT_TRUE(bk.DoDelete());
  EXPECT_EQ(bk.ErrMsg, kEarlier);

  bk.BackUpFileName = "  ";
  EXPECT_FALSE(bk.DoDelete());
  EXPECT_EQ(bk.ErrMsg, kNoDeleteName);
}

// Whatever stops the deletion, it must not be reported as done.
TEST(QevBackUpFile, DeleteThatFailsIsReported) {
  TempDir dir;
  fs::create_directory(dir.File("MIRUT01.BAK"));
  // A folder with something in it cannot be removed by a plain delete, so this fails even for
  // root, whom permissions would not stop. The inner file must survive, which also rules out a
  // recursive delete.
  WriteAll(dir.File("MIRUT01.BAK/inside"), "x");
  TQevBackUpFile bk;
  bk.BackUpFileName = dir.File("MIRUT01.BAK");
  EXPECT_FALSE(bk.DoDelete());
  EXPECT_EQ(bk.ErrMsg, kDeleteFailed);
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK/inside")), "x");
}
