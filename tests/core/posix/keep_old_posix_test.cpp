// How a write keeps the bytes it replaces in the history: as the old file itself where the file
// system allows a second name, as a flushed copy elsewhere, and as the cover of an in-place write.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "components/backup_history.h"
#include "platform/file_access.h"
#include "support/image.h"
#include "support/temp_dir.h"

using mirut::BackupHistory;
using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;
using mirut::test::PatternBytes;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace {

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Everything in dir whose name marks a temporary file of the program.
bool NoTempsIn(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(".mirut_e-", 0) == 0) return false;
  }
  return true;
}

struct Scene {
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");
  std::string keep = dir.File("kept.DAT");
  std::string before = PatternBytes(9642);
  std::string after = std::string(9642, '\x5a');
  Scene() { WriteAll(save, before); }
  FileStatus Write(const std::string& keepAt, const std::vector<std::string>& covers = {}) {
    return WriteWholeFile(save, reinterpret_cast<const unsigned char*>(after.data()), after.size(), covers, keepAt);
  }
};

}  // namespace

TEST(KeepOldBytes, ReplacingByRenameTheOldFileItselfStaysOnAsTheCopy) {
  Scene s;
  const struct stat old = StatOf(s.save);
  ASSERT_EQ(s.Write(s.keep), FileStatus::kOk);
  EXPECT_EQ(ReadAll(s.save), s.after);
  EXPECT_EQ(ReadAll(s.keep), s.before);
  const struct stat kept = StatOf(s.keep), now = StatOf(s.save);
  EXPECT_EQ(kept.st_ino, old.st_ino) << "no bytes were copied";
  EXPECT_EQ(kept.st_nlink, 1u);
  EXPECT_EQ(now.st_nlink, 1u);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_TRUE(NoTempsIn(s.dir.path()));
}

TEST(KeepOldBytes, OnAnotherFileSystemItIsAFlushedCopy) {
  Scene s;
  const std::string other = s.dir.File("other");
  std::filesystem::create_directory(other);
  if (::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(errno) << ")";
  }
  const std::string keep = other + "/kept.DAT";
  const FileStatus status = s.Write(keep);
  const std::string kept = ReadAll(keep);
  const bool copied = StatOf(keep).st_dev != StatOf(s.save).st_dev;
  const bool clean = NoTempsIn(other);
  ::umount2(other.c_str(), MNT_DETACH);
  EXPECT_EQ(status, FileStatus::kOk);
  EXPECT_EQ(ReadAll(s.save), s.after);
  EXPECT_EQ(kept, s.before);
  EXPECT_TRUE(copied);
  EXPECT_TRUE(clean);
}

// A save with a second name is written in place; the copy made on the way is enough to cover it.
TEST(KeepOldBytes, TheCopyCoversAnInPlaceWrite) {
  Scene s;
  const std::string second = s.dir.File("second.DAT");
  ASSERT_EQ(::link(s.save.c_str(), second.c_str()), 0);
  ASSERT_EQ(s.Write(""), FileStatus::kCannotCreate) << "nothing covers it";
  EXPECT_EQ(ReadAll(s.save), s.before);
  ASSERT_EQ(s.Write(s.keep), FileStatus::kOk);
  EXPECT_EQ(ReadAll(second), s.after) << "written in place, through both names";
  EXPECT_EQ(ReadAll(s.keep), s.before);
  EXPECT_NE(StatOf(s.keep).st_ino, StatOf(s.save).st_ino);
  EXPECT_TRUE(NoTempsIn(s.dir.path()));
}

TEST(KeepOldBytes, NowhereToKeepThemStopsNoWrite) {
  Scene s;
  ASSERT_EQ(s.Write(s.dir.File("missing/kept.DAT")), FileStatus::kOk);
  EXPECT_EQ(ReadAll(s.save), s.after);
  EXPECT_EQ(StatOf(s.save).st_nlink, 1u);
}

// A write that ended between giving the old file its name in the history and replacing it
// leaves the save with a second name there. That name is no copy: the next plan removes it, so
// that the write after it replaces the save again instead of writing through both names.
TEST(KeepOldBytes, AHistoryNameOfTheSaveItselfIsDropped) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  BackupHistory history(dir.File("history"));
  WriteAll(save, "first");
  const std::string first = history.Keep(save);
  ASSERT_FALSE(first.empty());
  WriteAll(save, "second");
  const BackupHistory::Planned planned = history.PlanCopy(save);
  ASSERT_EQ(::link(save.c_str(), planned.keepAt.c_str()), 0);  // the state the end left
  ASSERT_EQ(StatOf(save).st_nlink, 2u);

  const BackupHistory::Planned next = history.PlanCopy(save);
  EXPECT_EQ(StatOf(save).st_nlink, 1u);
  EXPECT_FALSE(next.keepAt.empty());
  EXPECT_EQ(ReadAll(first), "first");
  ASSERT_EQ(history.List(save).size(), 1u);
}
