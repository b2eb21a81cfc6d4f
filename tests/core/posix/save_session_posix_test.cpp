// The .BAK's name is on disk by the time the session is done with it: the write's flush of the
// save's folder commits it, and where the write flushed none (in place) or nothing was written,
// the session flushes that folder itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "platform/posix/file_io_hooks.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace mirut::test {
namespace {

using platform::posix::FileIoHooks;
using platform::posix::SaveFileIo;

// The folder watched, the .BAK in it, and the .BAK's inode at every flush of that folder.
ino_t g_folder = 0;
std::string g_bak;
std::vector<ino_t> g_bakAtFlush;

int WatchingFsync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == g_folder) {
    struct stat bak {};
    g_bakAtFlush.push_back(::stat(g_bak.c_str(), &bak) == 0 ? bak.st_ino : 0);
  }
  return ::fsync(fd);
}

TEST(SaveSessionOnDisk, TheBakIsFlushedUnderItsNameBeforeTheSessionIsDone) {
  const struct {
    const char* name;
    bool secondName;  // the save has a hard link: written in place, no new name in the folder
    bool write;       // false: checked, then the person said no
  } cases[] = {
      {"written by exchange", false, true},
      {"written in place", true, true},
      {"checked, never written", false, false},
  };
  const FileIoHooks saved = SaveFileIo();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IsolatedHome home;
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    WriteAll(save, PatternBytes(9642));
    if (c.secondName) {
      ASSERT_EQ(::link(save.c_str(), dir.File("MIRUT01.LNK").c_str()), 0);
    }
    struct stat folder {};
    ASSERT_EQ(::stat(dir.path().c_str(), &folder), 0);
    g_folder = folder.st_ino;
    g_bak = dir.File("MIRUT01.BAK");
    g_bakAtFlush.clear();
    SaveFileIo().fsync = WatchingFsync;
    {
      TQevFileDump image;
      TQevBackUpFile backup;
      SaveSession session(image, backup, dir.File("history"));
      image.FileName = save;
      ASSERT_TRUE(image.ReadFile());
      Fill(image, PatternBytes(9642) + "edited");
      ASSERT_TRUE(session.CheckBeforeWrite(save).backedUp);
      if (c.write) {
        const SaveSession::Outcome outcome = session.Write({});
        ASSERT_EQ(outcome.kind, SaveSession::Outcome::kWritten) << outcome.message;
      }
    }
    SaveFileIo() = saved;
    struct stat bak {};
    ASSERT_EQ(::stat(g_bak.c_str(), &bak), 0);
    EXPECT_EQ(ReadAll(g_bak), PatternBytes(9642));
    bool flushed = false;
    for (const ino_t at : g_bakAtFlush) flushed = flushed || at == bak.st_ino;
    EXPECT_TRUE(flushed) << "no flush of the folder once the .BAK had its name";
  }
}

}  // namespace
}  // namespace mirut::test
