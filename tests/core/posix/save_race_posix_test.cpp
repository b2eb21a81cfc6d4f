// A save written while the game saves too: whatever stood at the path and is replaced or refused
// stands there again or is kept in the history, at every moment the game may land, with and
// without an exchange of names; copies kept where no hard link can be made; temporary files that
// are the user's or another write's are left alone; an in-place write that fails half way puts
// the old bytes back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <linux/fs.h>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/posix/durable_write.h"
#include "platform/posix/file_io_hooks.h"
#include "support/image.h"
#include "support/posix_files.h"
#include "support/posix_process.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::platform::FileStatus;
using mirut::platform::SaveWriteGuard;
using mirut::platform::SaveWriteResult;
using mirut::platform::WriteSaveFile;
using mirut::platform::posix::FileIoHooks;
using mirut::platform::posix::SaveFileIo;
using mirut::platform::posix::WritePause;

namespace fs = std::filesystem;

namespace {

// The hooks as the product has them, back after every test.
class SaveRace : public ::testing::Test {
 protected:
  void TearDown() override { SaveFileIo() = saved_; }

 private:
  FileIoHooks saved_ = SaveFileIo();
};

// The save, what was read from it, what is written, and a history that names its copies.
struct Place {
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");
  std::string history = dir.File("history");
  std::string read = PatternBytes(9642);
  std::string image = OtherBytes(9642);
  int copies = 0;
  Place() {
    WriteAll(save, read);
    fs::create_directory(history);
  }
  SaveWriteGuard Guard() {
    SaveWriteGuard g;
    g.mayReplace = [this](const unsigned char* d, std::size_t n) {
      return std::string(reinterpret_cast<const char*>(d), n) == read;
    };
    g.copyName = [this] { return history + "/copy" + std::to_string(++copies) + ".DAT"; };
    return g;
  }
  SaveWriteResult Write(const SaveWriteGuard& g) {
    return WriteSaveFile(save, reinterpret_cast<const unsigned char*>(image.data()), image.size(), g);
  }
  SaveWriteResult Write() { return Write(Guard()); }
  // What stands at the save's path and in every copy kept.
  std::vector<std::string> Everywhere(const SaveWriteResult& r) const {
    std::vector<std::string> all{ReadAll(save)};
    for (const auto& k : r.kept) all.push_back(ReadAll(k.path));
    return all;
  }
};

bool Holds(const std::vector<std::string>& all, const std::string& bytes) {
  return std::find(all.begin(), all.end(), bytes) != all.end();
}

enum class Game { kRenames, kRewritesInPlace };

// The game saves bytes as it does: a new file renamed over the save, or the save rewritten.
void GameSaves(const std::string& save, Game how, const std::string& bytes) {
  if (how == Game::kRenames) {
    const std::string tmp = save + ".game";
    WriteAll(tmp, bytes);
    ASSERT_EQ(::rename(tmp.c_str(), save.c_str()), 0);
    return;
  }
  const int fd = ::open(save.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

int NoExchange(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (flags & RENAME_EXCHANGE) {
    errno = EINVAL;
    return -1;
  }
  return mirut::platform::posix::DefaultRenameAt2(fromDir, from, toDir, to, flags);
}

struct RaceCase {
  const char* name;
  WritePause when;
  Game how;
  bool changedBefore;  // the game had saved already before the write began
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

// Each row is played with and without an exchange of names.
class GameSavesMeanwhile : public SaveRace, public ::testing::WithParamInterface<std::tuple<RaceCase, bool>> {};

TEST_P(GameSavesMeanwhile, TheGamesBytesStandOrAreKept) {
  const auto& [c, exchange] = GetParam();
  Place p;
  const std::string first = OtherBytes(7000) + "the game's first save";
  const std::string second = PatternBytes(8000) + "the game's second save";
  if (c.changedBefore) WriteAll(p.save, first);
  if (!exchange) SaveFileIo().renameat2 = NoExchange;
  int landed = 0;
  SaveFileIo().pause = [&](WritePause at, const std::string& save) {
    if (at != c.when || landed++) return;
    GameSaves(save, c.how, second);
  };
  const SaveWriteResult r = p.Write();
  EXPECT_EQ(landed, 1) << "the write never paused there";
  EXPECT_EQ(r.status, FileStatus::kChangedOnDisk);
  EXPECT_FALSE(r.keepFailed);
  const auto all = p.Everywhere(r);
  EXPECT_TRUE(Holds(all, second)) << "the game's save is lost";
  // What the game itself replaced before the exchange is the game's business; what the write
  // replaced is its own.
  if (c.changedBefore) {
    EXPECT_TRUE(Holds(all, first)) << "the game's first save is lost";
  } else if (c.when != WritePause::kBeforeExchange) {
    EXPECT_TRUE(Holds(all, p.read)) << "what the write replaced is lost";
  }
  for (const auto& k : r.kept) {
    const std::string bytes = ReadAll(k.path);
    EXPECT_EQ(k.replaced, bytes != first && bytes != second) << k.path;
  }
  EXPECT_EQ(TempsIn(p.dir.path()), std::vector<std::string>{});
  EXPECT_EQ(TempsIn(p.history), std::vector<std::string>{});
}

const RaceCase kRaces[] = {
    {"before the exchange, by rename", WritePause::kBeforeExchange, Game::kRenames, false},
    {"before the exchange, in place", WritePause::kBeforeExchange, Game::kRewritesInPlace, false},
    {"after the exchange, by rename", WritePause::kAfterExchange, Game::kRenames, false},
    {"after the exchange, in place", WritePause::kAfterExchange, Game::kRewritesInPlace, false},
    {"twice, the second after the exchange", WritePause::kAfterExchange, Game::kRenames, true},
    {"twice, the second after the exchange in place", WritePause::kAfterExchange, Game::kRewritesInPlace, true},
    {"twice, the second after the swap back by rename", WritePause::kAfterSwapBack, Game::kRenames, true},
    {"twice, the second after the swap back in place", WritePause::kAfterSwapBack, Game::kRewritesInPlace, true},
};

std::string RaceName(const ::testing::TestParamInfo<std::tuple<RaceCase, bool>>& info) {
  std::string n = std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "" : " without exchange");
  for (char& ch : n) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(Races, GameSavesMeanwhile, ::testing::Combine(::testing::ValuesIn(kRaces), ::testing::Bool()),
                         RaceName);

// With nobody else at the save, the write is done and the bytes it replaced are in the history;
// what the game saved before the write began stands again, and is kept too.
TEST_F(SaveRace, AWriteAloneOrAfterTheGameSaved) {
  for (const bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchange" : "no exchange");
    if (!exchange) SaveFileIo().renameat2 = NoExchange;
    Place p;
    SaveWriteResult r = p.Write();
    EXPECT_EQ(r.status, FileStatus::kOk);
    EXPECT_TRUE(ReadAll(p.save) == p.image);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_TRUE(r.kept[0].replaced);
    EXPECT_TRUE(ReadAll(r.kept[0].path) == p.read);

    const std::string game = "the game's save";
    WriteAll(p.save, game);
    r = p.Write();
    EXPECT_EQ(r.status, FileStatus::kChangedOnDisk);
    EXPECT_EQ(ReadAll(p.save), game);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_FALSE(r.kept[0].replaced);
    EXPECT_EQ(ReadAll(r.kept[0].path), game);
    EXPECT_EQ(TempsIn(p.dir.path()), std::vector<std::string>{});
  }
}

int NoLink(const char*, const char*) {
  errno = EPERM;
  return -1;
}
int NoFlags(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

// FAT and exFAT give a file no second name: the history gets a copy, under its final name
// without a link, and never over a file of that name.
TEST_F(SaveRace, CopiesAreKeptWhereNoLinkCanBeMade) {
  struct Row {
    const char* name;
    bool renameFlags;  // renameat2 takes flags at all
  };
  for (const Row& row : {Row{"no link", true}, Row{"no link, no rename flags", false}}) {
    SCOPED_TRACE(row.name);
    SaveFileIo().link = NoLink;
    SaveFileIo().renameat2 = row.renameFlags ? mirut::platform::posix::DefaultRenameAt2 : NoFlags;
    Place p;
    SaveWriteResult r = p.Write();
    EXPECT_EQ(r.status, FileStatus::kOk);
    EXPECT_TRUE(ReadAll(p.save) == p.image);
    ASSERT_EQ(r.kept.size(), 1u);
    EXPECT_TRUE(ReadAll(r.kept[0].path) == p.read);
    EXPECT_EQ(TempsIn(p.history), std::vector<std::string>{});

    // A name already taken keeps its file.
    p.read = p.image;
    p.image = "newer";
    WriteAll(p.history + "/copy2.DAT", "the user's own");
    r = p.Write();
    EXPECT_EQ(r.status, FileStatus::kOk);
    EXPECT_EQ(ReadAll(p.history + "/copy2.DAT"), "the user's own");
    EXPECT_TRUE(r.keepFailed);
    EXPECT_EQ(TempsIn(p.history), std::vector<std::string>{});
    EXPECT_EQ(TempsIn(p.dir.path()), std::vector<std::string>{});
  }
}

// Temporary files are named so that nobody would choose the name; files of other shapes are the
// user's, even one off by a digit or a letter's case and carrying the save's own key, and even in
// the history, where every temp of the right shape goes. Stale ones go with the next write of
// their save, beside it and in the history; one another write holds stays, and so does one of
// another save in the folder: under such a name a write of that save may be looking at what the
// game saved, which nobody holds.
TEST_F(SaveRace, OnlyStaleTemporaryFilesOfOursAreRemoved) {
  Place p;
  std::vector<std::string> users = {p.dir.File(".mirut_e-abc123"), p.dir.File(".mirut_e-tmp-0123456789abcdef"),
                                    p.dir.File(".mirut_e-tmp-0123456789abcdeg~")};
  const std::string key = mirut::platform::posix::TempKey(p.save);
  for (const std::string& nearMiss : {
           ".mirut_e-tmp-" + key + "89abcde~",    // a digit too few
           ".mirut_e-tmp-" + key + "89abcdef0~",  // a digit too many
           ".mirut_e-tmp-" + key + "89ABCDEF~",   // upper case
           ".mirut_e-tnp-" + key + "89abcdef~",   // another prefix
       }) {
    users.push_back(p.dir.File(nearMiss));
    users.push_back(p.history + "/" + nearMiss);
  }
  for (const auto& u : users) WriteAll(u, "the user's");
  const std::string staleHere = p.dir.File(".mirut_e-tmp-" + mirut::platform::posix::TempKey(p.save) + "89abcdef~");
  const std::string anotherSaves = p.dir.File(".mirut_e-tmp-" + mirut::platform::posix::TempKey("MIRUT02.DAT") + "89abcdef~");
  WriteAll(anotherSaves, "what the game saved as MIRUT02.DAT");
  const std::string staleThere = p.history + "/.mirut_e-tmp-fedcba9876543210~";
  const std::string busy = p.history + "/.mirut_e-tmp-00000000deadbeef~";
  for (const auto& t : {staleHere, staleThere, busy}) WriteAll(t, std::string(50000, 'T'));
  LockHolder holder(busy);
  ASSERT_TRUE(holder.locked());
  const SaveWriteResult r = p.Write();
  EXPECT_EQ(r.status, FileStatus::kOk);
  for (const auto& u : users) EXPECT_EQ(ReadAll(u), "the user's") << u;
  EXPECT_FALSE(fs::exists(staleHere));
  EXPECT_EQ(ReadAll(anotherSaves), "what the game saved as MIRUT02.DAT");
  EXPECT_FALSE(fs::exists(staleThere)) << "stale in the history";
  EXPECT_TRUE(fs::exists(busy)) << "held by another write";
}

// A save with a second name is written in place. The game's bytes are not written over, and a
// write that fails half way puts the old bytes back, or says which copy holds them.
TEST_F(SaveRace, InPlace) {
  static int failures;  // how many pwrites fail after the one that writes a part
  static bool cut;
  struct Row {
    const char* name;
    int failures;
    bool gameSavedBefore;
    FileStatus status;
    bool oldBytesAtSave;
  };
  const Row rows[] = {
      {"the game saved before", 0, true, FileStatus::kChangedOnDisk, true},
      {"a write fails half way once", 1, false, FileStatus::kWriteError, true},
      {"the disk fails for good half way", 1000, false, FileStatus::kWriteError, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Place p;
    const std::string second = p.dir.File("second.DAT");
    ASSERT_EQ(::link(p.save.c_str(), second.c_str()), 0);
    const std::string game = "the game's save";
    if (row.gameSavedBefore) GameSaves(p.save, Game::kRewritesInPlace, game);
    failures = row.failures;
    cut = false;
    SaveFileIo().pwrite = [](int fd, const void* buf, std::size_t n, off_t at) -> ssize_t {
      if (failures == 0) return ::pwrite(fd, buf, n, at);
      if (!cut) {  // a part, then the disk fails
        cut = true;
        return ::pwrite(fd, buf, std::min<std::size_t>(n, 1000), at);
      }
      --failures;
      errno = EIO;
      return -1;
    };
    const SaveWriteResult r = p.Write();
    failures = 0;
    EXPECT_EQ(r.status, row.status);
    const std::string old = row.gameSavedBefore ? game : p.read;
    if (row.oldBytesAtSave) {
      EXPECT_TRUE(ReadAll(p.save) == old) << "the old bytes are not back";
      EXPECT_EQ(r.oldBytesAt, "");
    } else {
      ASSERT_NE(r.oldBytesAt, "");
      EXPECT_TRUE(ReadAll(r.oldBytesAt) == old);
    }
    EXPECT_TRUE(Holds(p.Everywhere(r), old));
    EXPECT_EQ(TempsIn(p.dir.path()), std::vector<std::string>{});
  }
}

}  // namespace

namespace {

// A write of another save in the same folder cleans up while this one is paused: what this one
// holds under a temporary name (its new file, or the save it just replaced) is in use, and stays.
TEST_F(SaveRace, AnotherWritesCleanUpLeavesAWriteInProgressAlone) {
  for (const WritePause when : {WritePause::kBeforeExchange, WritePause::kAfterExchange}) {
    SCOPED_TRACE(static_cast<int>(when));
    Place p;
    const std::string other = p.dir.File("MIRUT02.DAT");
    WriteAll(other, "another save");
    int paused[2], resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(30);
      SaveFileIo().pause = [&](WritePause at, const std::string&) {
        if (at != when) return;
        char c = 'p';
        if (::write(paused[1], &c, 1) != 1 || ::read(resume[0], &c, 1) != 1) ::_exit(92);
      };
      const ino_t before = StatOf(p.save).st_ino;
      const SaveWriteResult r = p.Write();
      // A new file in the save's place: not a write in place that a lost temporary file forced.
      const bool ok = r.status == FileStatus::kOk && r.kept.size() == 1 && ReadAll(r.kept[0].path) == p.read &&
                      StatOf(p.save).st_ino != before;
      ::_exit(ok ? 0 : 1);
    }
    ::close(paused[1]);
    ::close(resume[0]);
    char c = 0;
    EXPECT_EQ(::read(paused[0], &c, 1), 1) << "the write never paused there";
    const std::string newer = "newer";
    EXPECT_EQ(WriteSaveFile(other, reinterpret_cast<const unsigned char*>(newer.data()), newer.size(), {}).status,
              FileStatus::kOk);
    EXPECT_EQ(::write(resume[1], "r", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the paused write failed: " << status;
    EXPECT_TRUE(ReadAll(p.save) == p.image);
    ::close(paused[0]);
    ::close(resume[1]);
  }
}

}  // namespace
