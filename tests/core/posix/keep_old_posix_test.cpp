// How a write keeps the bytes it replaces in the history: as the old file itself where the file
// system allows a second name, as a flushed copy elsewhere, and as the cover of an in-place write,
// which only a copy of its own with exactly the old bytes can be.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "components/backup_history.h"
#include "platform/file_access.h"
#include "support/image.h"
#include "support/posix_files.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::BackupHistory;
using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;

namespace {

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
  EXPECT_EQ(TempsIn(s.dir.path()), std::vector<std::string>{});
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
  const std::vector<std::string> temps = TempsIn(other);
  ::umount2(other.c_str(), MNT_DETACH);
  EXPECT_EQ(status, FileStatus::kOk);
  EXPECT_EQ(ReadAll(s.save), s.after);
  EXPECT_EQ(kept, s.before);
  EXPECT_TRUE(copied);
  EXPECT_EQ(temps, std::vector<std::string>{});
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
  EXPECT_EQ(TempsIn(s.dir.path()), std::vector<std::string>{});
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

// What an in-place write accepts as the copy that covers it: a file of its own, holding exactly
// the save's bytes. Anything else refuses the write and leaves the save alone.
TEST(WriteFaults, InPlaceWriteNeedsACopyOfItsOwnWithExactlyTheOldBytes) {
  struct Case {
    const char* what;
    std::function<std::string(const TempDir&, const std::string& save)> copy;  // "" offers none
    FileStatus expected;
  };
  const std::string old = PatternBytes(9642);
  const Case cases[] = {
      {"no copy", [](const TempDir&, const std::string&) { return std::string(); }, FileStatus::kCannotCreate},
      {"the save itself under a second name",
       [](const TempDir& d, const std::string& save) {
         const std::string name = d.File("LINK.BAK");
         ::link(save.c_str(), name.c_str());
         return name;
       },
       FileStatus::kCannotCreate},
      {"a symbolic link to the save",
       [](const TempDir& d, const std::string& save) {
         const std::string name = d.File("SOFT.BAK");
         ::symlink(save.c_str(), name.c_str());
         return name;
       },
       FileStatus::kCannotCreate},
      {"a copy one byte short",
       [&](const TempDir& d, const std::string&) {
         WriteAll(d.File("SHORT.BAK"), old.substr(1));
         return d.File("SHORT.BAK");
       },
       FileStatus::kCannotCreate},
      {"a copy with its last byte changed",
       [&](const TempDir& d, const std::string&) {
         std::string b = old;
         b.back() = static_cast<char>(b.back() ^ 1);
         WriteAll(d.File("OTHER.BAK"), b);
         return d.File("OTHER.BAK");
       },
       FileStatus::kCannotCreate},
      {"a FIFO",
       [](const TempDir& d, const std::string&) {
         ::mkfifo(d.File("FIFO.BAK").c_str(), 0600);
         return d.File("FIFO.BAK");
       },
       FileStatus::kCannotCreate},
      {"a true copy",
       [&](const TempDir& d, const std::string&) {
         WriteAll(d.File("TRUE.BAK"), old);
         return d.File("TRUE.BAK");
       },
       FileStatus::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    WriteAll(save, old);
    if (::link(save.c_str(), dir.File("SECOND.DAT").c_str()) != 0) {  // so it can only go in place
      ADD_FAILURE() << "no second name";
      continue;
    }
    const std::string copy = c.copy(dir, save);
    std::vector<std::string> copies;
    if (!copy.empty()) copies.push_back(copy);
    const std::string image = OtherBytes(12000);
    EXPECT_EQ(WriteWholeFile(save, reinterpret_cast<const unsigned char*>(image.data()), image.size(), copies),
              c.expected);
    EXPECT_TRUE(ReadAll(save) == (c.expected == FileStatus::kOk ? image : old));
  }
}
