// The backup history on POSIX, where a name may hold any bytes: a history begun when folder
// names were cut at a byte, inside a character, is still the save's.
#include "components/backup_history.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/folders.h"
#include "support/temp_dir.h"

using mirut::BackupHistory;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

TEST(BackupHistoryPosix, AHistoryUnderTheByteCutFolderNameIsStillFound) {
  TempDir dir;
  std::string name;
  for (int i = 0; i < 21; ++i) name += "記";
  name += "録.DAT";  // "録" runs from byte 63 to 65
  const std::string save = dir.File(name);
  WriteAll(save, "now");
  BackupHistory history(dir.File("history"));
  const std::string folder = history.FolderFor(save);
  const std::string hash = folder.substr(folder.size() - 9);
  const std::string older = dir.File("history") + "/" + name.substr(0, 64) + hash;
  ASSERT_NE(older, folder);
  ASSERT_TRUE(mirut::platform::MakeFolders(older));
  WriteAll(older + "/path.txt", mirut::platform::CanonicalPath(save).value() + "\n");
  const std::string stem = name.substr(0, name.size() - 4);
  const std::string first = older + "/" + stem + "_000001_2020-01-01_00-00-00_first.DAT";
  WriteAll(first, "the original");

  EXPECT_EQ(history.FolderFor(save), older);
  const std::string copy = history.Keep(save);
  EXPECT_EQ(copy.rfind(older + "/" + stem + "_000002_", 0), 0u) << copy;
  const auto copies = history.List(save);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].path, first);
  EXPECT_EQ(ReadAll(copies[1].path), "now");
  EXPECT_TRUE(mirut::platform::ListFolder(folder).empty()) << "a second history was begun";

  // Another save's folder under the old name is not taken for this one's.
  WriteAll(older + "/path.txt", "/somewhere/else/" + name + "\n");
  EXPECT_EQ(history.FolderFor(save), folder);
}

// A name may end in a line end. Its note then ends in two, and names this save only; the save
// finds its one folder on every write, and a history begun before is found as it is.
TEST(BackupHistoryPosix, ANameThatEndsInALineEndFindsItsOwnHistory) {
  for (const char* name : {"MIRUT01.DAT\n", "MIRUT01.DAT\r", "MIRUT01.DAT\r\n", "MIRUT01\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(name)));
    TempDir dir;
    const std::string root = dir.File("history");
    const std::string save = dir.File(name);
    BackupHistory history(root);
    for (int i = 0; i < 3; ++i) {
      WriteAll(save, "state " + std::to_string(i));
      ASSERT_FALSE(history.Keep(save).empty()) << history.ErrMsg;
    }
    const std::string folder = history.FolderFor(save);
    EXPECT_EQ(mirut::platform::ListFolder(root), std::vector<std::string>{folder.substr(root.size() + 1)});
    const auto copies = history.List(save);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_TRUE(copies[0].first);
    EXPECT_EQ(ReadAll(copies[2].path), "state 2");
    EXPECT_EQ(ReadAll(folder + "/path.txt"), mirut::platform::CanonicalPath(save).value() + "\n");

    // The same save without its line end is another save, with another history.
    const std::string plain = dir.File("MIRUT01.DAT");
    WriteAll(plain, "plain");
    EXPECT_NE(history.FolderFor(plain), folder);
    EXPECT_TRUE(history.List(plain).empty());
  }
}

// Such a save's history as it was begun before: its first folder holds its note as written, and
// later writes each left a folder of their own, which stay as they are.
TEST(BackupHistoryPosix, AnEarlierHistoryOfANameThatEndsInALineEndIsFound) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT\n");
  WriteAll(save, "now");
  BackupHistory history(dir.File("history"));
  const std::string folder = history.FolderFor(save);
  const std::string note = mirut::platform::CanonicalPath(save).value() + "\n";
  for (const std::string& f : {folder, folder + "-2"}) {
    ASSERT_TRUE(mirut::platform::MakeFolders(f));
    WriteAll(f + "/path.txt", note);
    WriteAll(f + "/MIRUT01_000001_2020-01-01_00-00-00_first.DAT\n", "the original");
  }
  EXPECT_EQ(history.FolderFor(save), folder);
  const std::string copy = history.Keep(save);
  EXPECT_EQ(copy.rfind(folder + "/MIRUT01_000002_", 0), 0u) << copy;
  const auto copies = history.List(save);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(ReadAll(copies[0].path), "the original");
  EXPECT_EQ(mirut::platform::ListFolder(dir.File("history")).size(), 2u);
}

// The part of a gone save's path that is still there is resolved as it was when the copies
// were made: a link on the way leads to the same history.
TEST(BackupHistoryPosix, AGoneSaveReachedThroughALinkFindsItsHistory) {
  TempDir dir;
  ASSERT_TRUE(mirut::platform::MakeFolders(dir.File("games/saves")));
  ASSERT_EQ(::symlink(dir.File("games").c_str(), dir.File("link").c_str()), 0);
  BackupHistory history(dir.File("history"));
  WriteAll(dir.File("games/saves/MIRUT01.DAT"), "the original");
  const std::string copy = history.Keep(dir.File("link/saves/MIRUT01.DAT"));
  ASSERT_FALSE(copy.empty()) << history.ErrMsg;
  ASSERT_EQ(::unlink(dir.File("games/saves/MIRUT01.DAT").c_str()), 0);
  ASSERT_EQ(::rmdir(dir.File("games/saves").c_str()), 0);
  for (const char* spelled : {"link/saves/MIRUT01.DAT", "games/saves/MIRUT01.DAT", "link/saves/../saves/MIRUT01.DAT"}) {
    SCOPED_TRACE(spelled);
    const auto copies = history.List(dir.File(spelled));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].path, copy);
  }
}

// A write killed while it copied into the history leaves a temporary file there. The next write
// of the save clears it, also when the newest copy holds its bytes already and no copy is made.
TEST(BackupHistoryPosix, WhatAKilledCopyLeftInTheFolderGoesWithTheNextWrite) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "the save");
  BackupHistory history(dir.File("history"));
  ASSERT_FALSE(history.Keep(save).empty()) << history.ErrMsg;
  const std::string folder = history.FolderFor(save);
  const std::string left = folder + "/.mirut_e-tmp-0123456789abcdef~";
  WriteAll(left, "half a copy");
  const BackupHistory::Planned plan = history.PlanCopy(save);
  EXPECT_TRUE(plan.keepAt.empty()) << "the newest copy holds these bytes";
  EXPECT_EQ(::access(left.c_str(), F_OK), -1) << "left behind";
  EXPECT_EQ(history.List(save).size(), 1u);
}
