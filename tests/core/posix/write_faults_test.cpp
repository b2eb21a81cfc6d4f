// The fault table of a write of a save as the editors make it (the .BAK, the history copy, the
// write with both offered as covers): whatever happens, the save or its .BAK or its history copy
// holds the bytes the save had before the write, the result is the designed one, and no
// temporary file stays behind. Each row is a test of its own; the rows stand beside the test by
// what they do to the write (write_faults_*_test.cpp); here the plain ones: all well, a save the
// game changed after loading, a mode or a folder flush the file system refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/file_io_hooks.h"
#include "support/posix_files.h"
#include "support/write_scene.h"

using namespace mirut::test;
using mirut::platform::posix::SaveFileIo;

TEST_P(WriteFault, TheSaveOrACopyOfItSurvives) {
  const FaultCase& c = GetParam();
  TempDir dir;
  Scene s = NewScene(dir, c.saveSize, c.imageSize);
  if (const auto skip = c.arrange(s)) GTEST_SKIP() << *skip;
  std::function<void()> between;
  if (c.betweenCopiesAndWrite) between = [&] { c.betweenCopiesAndWrite(s); };
  const Report r = WriteAsTheEditorsDo(s, c.asNobody, c.inChild, between);
  ASSERT_EQ(r.exit, 0) << "the writing process ended with " << r.exit << " (90: no unprivileged user; 128 + n: signal n)";

  const std::string after = Bytes(s.save);
  switch (c.expect) {
    case Expect::kWritten:
      EXPECT_TRUE(r.written) << r.errMsg;
      EXPECT_TRUE(after == s.image) << "the save does not hold the image";
      break;
    case Expect::kCannotCreate:
      EXPECT_FALSE(r.written);
      EXPECT_EQ(r.errMsg, CannotCreate(s.save));
      EXPECT_TRUE(after == s.before) << "a refused write changed the save";
      break;
    case Expect::kWriteError:
      EXPECT_FALSE(r.written);
      EXPECT_EQ(r.errMsg, kWriteError);
      EXPECT_TRUE(after == s.before) << "a failed write changed the save";
      break;
  }
  // Whatever the outcome, the bytes before the write are somewhere.
  if (!s.before.empty()) {
    const bool kept = after == s.before || (r.backedUp && Bytes(s.Bak()) == s.before) ||
                      (!r.kept.empty() && Bytes(r.kept) == s.before);
    EXPECT_TRUE(kept) << "neither the save, nor its .BAK, nor its history copy holds what it was";
  }
  if (c.check) c.check(s, r);
  EXPECT_EQ(TempsIn(s.folder), std::vector<std::string>{}) << "temporary files left beside the save";
  if (fs::exists(s.HistoryRoot())) {
    EXPECT_EQ(TempsUnder(s.HistoryRoot()), std::vector<std::string>{});
  }
}

namespace {

std::vector<FaultCase> Rows() {
  std::vector<FaultCase> cases;
  cases.push_back(Case("a folder where all is well", NothingToArrange));
  {
    // The game wrote it while the editor held what it had loaded: what the write replaces is
    // the newer file, and that is what the copies hold.
    FaultCase c = Case("the save changed on disk after it was loaded", [](Scene& s) -> Maybe {
      s.before = OtherBytes(12000) + "written by the game meanwhile";
      WriteAll(s.save, s.before);
      return std::nullopt;
    });
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
      EXPECT_EQ(ReadAll(r.kept), s.before);
    };
    cases.push_back(c);
  }
  {
    // Some file systems (FAT, some network ones) refuse a mode: the write goes in place, and
    // the save keeps the mode a new file could not be given.
    FaultCase c = Case("a temporary file whose mode cannot be set", [](Scene& s) -> Maybe {
      EXPECT_EQ(::chmod(s.save.c_str(), 0640), 0);
      return std::nullopt;
    });
    c.inChild = [] {
      SaveFileIo().fchmod = [](int, mode_t) {
        errno = EPERM;
        return -1;
      };
    };
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
      EXPECT_EQ(StatOf(s.save).st_mode & 07777, 0640u);
    };
    cases.push_back(c);
  }
  {
    // The new save and the .BAK are in place under their names: that is success.
    FaultCase c = Case("the folder cannot be flushed after the rename", NothingToArrange);
    c.inChild = [] {
      SaveFileIo().fsync = [](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
          errno = EIO;
          return -1;
        }
        return ::fsync(fd);
      };
    };
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
    };
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Plain, WriteFault, ::testing::ValuesIn(Rows()), RowName);
