// The backup component on POSIX file systems: long paths, links, permission bits, a full disk.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "support/messages.h"
#include "support/posix_files.h"
#include "support/posix_process.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::TQevBackUpFile;

namespace fs = std::filesystem;


// Far beyond the 260 bytes of the Windows path API, and still the backup lands beside the file.
TEST(QevBackUpFilePosix, LongPathBacksUpBesideTheFile) {
  TempDir tmp;
  std::string dir = tmp.path();
  for (char c = 'a'; c < 'g'; ++c) {
    dir += "/" + std::string(100, c);
    ASSERT_TRUE(fs::create_directory(dir));
  }
  const std::string save = dir + "/MIRUT01.DAT";
  ASSERT_GT(save.size(), 600u);
  WriteAll(save, "deep");

  const mirut::PathParts parts = mirut::SplitPath(save);
  EXPECT_EQ(parts.directory, dir + "/");
  EXPECT_EQ(parts.name, "MIRUT01");

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(bk.BackUpFileName, dir + "/MIRUT01.BAK");
  EXPECT_EQ(ReadAll(dir + "/MIRUT01.BAK"), "deep");
}

// UTF-8 bytes read as code page 932 would pair up wrongly: "ブ" ends in 0x96, a 932 lead byte,
// which would swallow the '/' after it.
TEST(QevBackUpFilePosix, Utf8PathsSplitAtEverySeparator) {
  const mirut::PathParts parts = mirut::SplitPath("/home/u/セーブ/記録.DAT");
  EXPECT_EQ(parts.directory, "/home/u/セーブ/");
  EXPECT_EQ(parts.name, "記録");
  EXPECT_EQ(parts.extension, ".DAT");

  TempDir tmp;
  const std::string dir = tmp.File("セーブ");
  ASSERT_TRUE(fs::create_directory(dir));
  WriteAll(dir + "/記録.DAT", "data");
  TQevBackUpFile bk;
  bk.OrgFileName = dir + "/記録.DAT";
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(bk.BackUpFileName, dir + "/記録.BAK");
  EXPECT_EQ(ReadAll(dir + "/記録.BAK"), "data");
}

TEST(QevBackUpFilePosix, SameFileUnderAnotherNameIsNotCopiedOntoItself) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "the only copy");
  ASSERT_EQ(::link(save.c_str(), dir.File("HARD.BAK").c_str()), 0);
  ASSERT_EQ(::symlink(save.c_str(), dir.File("SOFT.BAK").c_str()), 0);
  for (const std::string& other :
       {dir.path() + "/./MIRUT01.DAT", dir.path() + "//MIRUT01.DAT", dir.File("HARD.BAK"), dir.File("SOFT.BAK")}) {
    TQevBackUpFile bk;
    bk.OrgFileName = save;
    bk.BackUpFileName = other;
    EXPECT_FALSE(bk.DoBackUp()) << other;
    EXPECT_EQ(bk.ErrMsg, kBackUpFailed) << other;
  }
  EXPECT_EQ(ReadAll(save), "the only copy");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"HARD.BAK", "MIRUT01.DAT", "SOFT.BAK"}));
}

TEST(QevBackUpFilePosix, BackUpKeepsThePermissionBitsOfTheSource) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "data");
  WriteAll(dir.File("MIRUT01.BAK"), "old");
  ASSERT_EQ(::chmod(dir.File("MIRUT01.BAK").c_str(), 0600), 0);
  ASSERT_EQ(::chmod(save.c_str(), 0640), 0);

  TQevBackUpFile bk;
  bk.OrgFileName = save;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(StatOf(dir.File("MIRUT01.BAK")).st_mode & 07777, 0640u);

  // A read-only save gives a read-only backup, which the next backup still replaces.
  ASSERT_EQ(::chmod(save.c_str(), 0444), 0);
  bk.BackUpFileName = "";
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(StatOf(dir.File("MIRUT01.BAK")).st_mode & 07777, 0444u);
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "data");
}

// The file size limit makes writes fail the way a full disk does (EFBIG for ENOSPC).
TEST(QevBackUpFilePosix, CopyThatRunsOutOfSpaceLeavesThePreviousBackUp) {
  TempDir dir;
  WriteAll(dir.File("MIRUT01.DAT"), std::string(256 * 1024, 'N'));
  WriteAll(dir.File("MIRUT01.BAK"), "previous backup");
  const int code = InChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    TQevBackUpFile bk;
    bk.OrgFileName = dir.File("MIRUT01.DAT");
    if (bk.DoBackUp()) return 1;
    return bk.ErrMsg == kBackUpFailed ? 0 : 2;
  });
  EXPECT_EQ(code, 0) << "1: reported success, 2: wrong message, 3: no size limit";
  EXPECT_EQ(ReadAll(dir.File("MIRUT01.BAK")), "previous backup");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.BAK", "MIRUT01.DAT"}));
}

// A backup name near the file system's name limit leaves no room for a suffixed temporary name.
TEST(QevBackUpFilePosix, BackUpNameAtTheNameLimitIsStillWritten) {
  TempDir dir;
  const std::string name = std::string(251, 'B') + ".BAK";
  WriteAll(dir.File("S.DAT"), "data");
  TQevBackUpFile bk;
  bk.OrgFileName = dir.File("S.DAT");
  bk.BackUpFileName = dir.File(name);
  ASSERT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
  EXPECT_EQ(ReadAll(dir.File(name)), "data");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"S.DAT", name}));
}

TEST(QevBackUpFilePosix, SpecialFilesAreNotCopied) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("FIFO.DAT").c_str(), 0600), 0);
  for (const std::string& source : {dir.File("FIFO.DAT"), std::string("/dev/zero")}) {
    TQevBackUpFile bk;
    bk.OrgFileName = source;
    bk.BackUpFileName = dir.File("OUT.BAK");
    EXPECT_FALSE(bk.DoBackUp()) << source;
    EXPECT_EQ(bk.ErrMsg, kBackUpFailed) << source;
  }
  EXPECT_FALSE(fs::exists(dir.File("OUT.BAK")));
}

// Root may unlink anything, so the refused deletion runs in a child that has dropped to nobody.
TEST(QevBackUpFilePosix, DeletionRefusedByAReadOnlyFolderIsReported) {
  TempDir tmp;
  const std::string folder = tmp.File("save");
  ASSERT_TRUE(fs::create_directory(folder));
  WriteAll(folder + "/MIRUT01.BAK", "backup");
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
  const int code = InChild([&] {
    if (!DropToNobody()) return 3;
    TQevBackUpFile bk;
    bk.BackUpFileName = folder + "/MIRUT01.BAK";
    if (bk.DoDelete()) return 1;
    return bk.ErrMsg == kDeleteFailed ? 0 : 2;
  });
  EXPECT_EQ(code, 0) << "1: reported success, 2: wrong message, 3: could not drop root";
  EXPECT_EQ(ReadAll(folder + "/MIRUT01.BAK"), "backup");
}
