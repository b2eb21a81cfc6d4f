// The save's own name is on disk before the write returns: once the last rename that puts a file
// at the save's path is done (or the write created the save), the save's folder is flushed with
// that file standing there. Without it, a power cut can bring the old save (or none) back.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/posix/file_io_hooks.h"
#include "support/image.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::platform::FileStatus;
using mirut::platform::SaveWriteGuard;
using mirut::platform::SaveWriteResult;
using mirut::platform::WriteSaveFile;
using mirut::platform::posix::DefaultRenameAt2;
using mirut::platform::posix::FileIoHooks;
using mirut::platform::posix::SaveFileIo;

namespace {

// What the write did, in order: a rename done, or a flush of the save's folder together with
// the inode that stood at the save's path right then (0: none).
struct Event {
  bool flush;
  ino_t atSave;
};

struct Watched {
  dev_t dev = 0;
  ino_t folder = 0;
  std::string save;
  bool refuseExchange = false;
  std::vector<Event> events;
};
Watched g_watch;

ino_t InodeAtSave() {
  struct stat st {};
  return ::lstat(g_watch.save.c_str(), &st) == 0 ? st.st_ino : 0;
}

int RecordingFsync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == g_watch.dev && st.st_ino == g_watch.folder) {
    g_watch.events.push_back({true, InodeAtSave()});
  }
  return ::fsync(fd);
}

int RecordingRenameAt2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (g_watch.refuseExchange && (flags & RENAME_EXCHANGE) != 0) {
    errno = EINVAL;  // as a file system without exchange answers
    return -1;
  }
  const int r = DefaultRenameAt2(fromDir, from, toDir, to, flags);
  if (r == 0) g_watch.events.push_back({false, 0});
  return r;
}

class SaveNameFlush : public ::testing::Test {
 protected:
  void TearDown() override { SaveFileIo() = saved_; }

 private:
  FileIoHooks saved_ = SaveFileIo();
};

TEST_F(SaveNameFlush, TheSavesFolderIsFlushedAfterItsLastRename) {
  const struct {
    const char* name;
    bool exists;          // false: the write creates the save
    bool refuseExchange;  // the file system cannot exchange two names: the save is moved aside
    bool refuse;          // mayReplace refuses what stands there: the old file goes back
    FileStatus status;
  } cases[] = {
      {"by exchange", true, false, false, FileStatus::kOk},
      {"moved aside, the names cannot be exchanged", true, true, false, FileStatus::kOk},
      {"a new save", false, false, false, FileStatus::kOk},
      {"refused, exchanged back", true, false, true, FileStatus::kChangedOnDisk},
      {"refused, moved back", true, true, true, FileStatus::kChangedOnDisk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    const std::string before = PatternBytes(9642);
    const std::string image = OtherBytes(9642);
    if (c.exists) WriteAll(save, before);
    struct stat folder {};
    ASSERT_EQ(::stat(dir.path().c_str(), &folder), 0);
    g_watch = Watched{folder.st_dev, folder.st_ino, save, c.refuseExchange, {}};
    SaveFileIo().fsync = RecordingFsync;
    SaveFileIo().renameat2 = RecordingRenameAt2;

    SaveWriteGuard guard;
    if (c.refuse) guard.mayReplace = [](const unsigned char*, std::size_t) { return false; };
    const SaveWriteResult r =
        WriteSaveFile(save, reinterpret_cast<const unsigned char*>(image.data()), image.size(), guard);
    const std::vector<Event> events = g_watch.events;
    SaveFileIo().fsync = ::fsync;
    SaveFileIo().renameat2 = DefaultRenameAt2;

    ASSERT_EQ(r.status, c.status);
    EXPECT_EQ(ReadAll(save), c.refuse ? before : image);
    EXPECT_TRUE(r.folderFlushed);
    const ino_t final = InodeAtSave();
    std::size_t lastRename = 0;  // events before it do not count
    for (std::size_t i = 0; i < events.size(); ++i) {
      if (!events[i].flush) lastRename = i + 1;
    }
    if (c.exists) {
      EXPECT_GT(lastRename, 0u) << "the write renamed nothing through the hook";
    }
    bool flushed = false;
    for (std::size_t i = lastRename; i < events.size(); ++i) flushed = flushed || events[i].atSave == final;
    EXPECT_TRUE(flushed) << "no flush of the save's folder with the save's file at its name after the last rename";
  }
}

}  // namespace
