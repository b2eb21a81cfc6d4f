// mirut_cli writing a save while something else writes it too: the game saving in a loop, a
// second run of the tool, and a run killed part way. Whatever a write replaces must be kept,
// and a run that says it wrote must not have thrown away what it replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_fixture.h"
#include "components/backup_history.h"
#include "savefile/layout.h"
#include "support/image.h"
#include "support/save_race.h"

namespace mirut::test {
namespace {

const std::string kWrittenLine = "データを書き換えました。";

// Between two of the game's saves: up to about twice as long as a run of the tool takes, so
// that some runs find the save as they read it and some do not.
constexpr unsigned kPauseMicroseconds = 20000;

bool Wrote(const CliResult& r) { return r.code == 0 && r.out.find(kWrittenLine) != std::string::npos; }

// The file whole, or "" when it cannot be read; never throws (the game runs in a child).
std::string ReadOrEmpty(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool WriteFd(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The game, a process of its own, saving again and again, far more often than any player
// would. Before it counts a save as its last it looks at what stood at the path: when that is
// not its own last save, another writer replaced that one, and it notes which and by what.
// Replacing by rename it swaps the new file in atomically, so that nothing written between
// its look and its save goes unseen; rewriting in place it looks just before it opens, and notes
// which of its own saves it finds in the file it then cuts: the tool's write may hide that file
// for a moment (the look then sees the tool's), but what the game itself writes over is no loss.
class Game {
 public:
  enum class Saves { kByRename, kInPlace };

  Game(const std::string& save, Saves how, const std::string& log) : log_(log) {
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) return;
    const std::string temp = save.substr(0, save.rfind('/') + 1) + "GAME.TMP";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(stop[1]);
      ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
      ::_exit(Play(save, temp, how, stop[0], log));
    }
    ::close(stop[0]);
    stop_ = stop[1];
  }
  ~Game() { Stop(); }

  bool started() const { return pid_ > 0; }

  // Ends the game after one last look at the save; the game's saves that were replaced, in last
  // the number of the game's last save, and in overwritten those it wrote over itself.
  std::vector<Replaced> Stop(std::uint64_t* last = nullptr, std::set<std::uint64_t>* overwritten = nullptr) {
    if (pid_ <= 0) return {};
    ::close(stop_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    std::vector<Replaced> replaced;
    const std::string text = ReadOrEmpty(log_);
    unsigned long long n = 0;
    unsigned by = 0;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      if (std::sscanf(line.c_str(), "R %llu %u", &n, &by) == 2) replaced.push_back({n, by});
      if (last && std::sscanf(line.c_str(), "N %llu", &n) == 1) *last = n;
      if (overwritten && std::sscanf(line.c_str(), "O %llu", &n) == 1) overwritten->insert(n);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game could not save";
    return replaced;
  }


 private:
  static int Play(const std::string& save, const std::string& temp, Saves how, int stop, const std::string& logPath) {
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) return 1;
    std::minstd_rand rng(static_cast<unsigned>(::getpid()));
    std::uint64_t n = 0;
    auto note = [&](const std::string& found) {
      if (found != GameSave(n))
        WriteFd(log, "R " + std::to_string(n) + " " + std::to_string(MoneyIn(found)) + "\n");
    };
    for (char c; ::read(stop, &c, 1) != 0;) {
      const std::string next = GameSave(n + 1);
      if (how == Saves::kByRename) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || !WriteFd(fd, next) || ::close(fd) != 0) return 2;
        std::string found;
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, save.c_str(), RENAME_EXCHANGE) == 0) {
          found = ReadOrEmpty(temp);
          ::unlink(temp.c_str());
        } else if (errno != ENOENT || ::rename(temp.c_str(), save.c_str()) != 0) {
          return 3;
        }
        note(found);
      } else {
        note(ReadOrEmpty(save));
        // Opened, then cut: so it can say which of its own saves it writes over.
        const int fd = ::open(save.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return 4;
        std::string over(kGameSaveSize + 1, '\0');
        const ssize_t got = ::pread(fd, over.data(), over.size(), 0);
        over.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        if (const std::optional<std::uint64_t> own = GameSaveIn(over)) WriteFd(log, "O " + std::to_string(*own) + "\n");
        if (::ftruncate(fd, 0) != 0 || !WriteFd(fd, next) || ::close(fd) != 0) return 4;
      }
      ++n;
      ::usleep(static_cast<useconds_t>(rng() % kPauseMicroseconds));
    }
    note(ReadOrEmpty(save));
    return WriteFd(log, "N " + std::to_string(n) + "\n") && ::close(log) == 0 ? 0 : 5;
  }

  std::string log_;
  pid_t pid_ = -1;
  int stop_ = -1;
};

// Where the tool leaves its .BAK and its history, and what else it may leave there once no
// write runs: nothing beyond the saves, their .BAKs, the history's copies and its notes.
class CliRaceTest : public CliTest {
 protected:
  std::string HistoryFolder() const { return BackupHistory().FolderFor(save); }

  static void ExpectNothingLeftBeside(const std::string& folder, const std::set<std::string>& saves) {
    std::set<std::string> allowed;
    for (const std::string& s : saves) allowed.insert({s, s.substr(0, s.rfind('.')) + ".BAK"});
    EXPECT_EQ(Joined(LeftIn(folder, allowed)), "") << "left beside the save in " << folder;
  }

  static void ExpectNothingLeftInHistory(const std::vector<std::string>& saves) {
    const BackupHistory history;
    std::set<std::string> folders;
    for (const std::string& s : saves) {
      const std::string folder = history.FolderFor(s);
      folders.insert(folder.substr(folder.rfind('/') + 1));
      std::set<std::string> allowed{"path.txt"};
      for (const auto& copy : history.List(s)) allowed.insert(copy.path.substr(copy.path.rfind('/') + 1));
      EXPECT_EQ(Joined(LeftIn(folder, allowed)), "") << "left in the history's folder " << folder;
    }
    EXPECT_EQ(Joined(LeftIn(history.Root(), folders)), "") << "left in the history's root " << history.Root();
  }
};

class GameRace : public CliRaceTest, public ::testing::WithParamInterface<Game::Saves> {};

// Run after run sets the money to the run's own number while the game saves. A game's save that
// a run replaced must be kept: in the save, the .BAK or the history (which prunes to 20 copies,
// so it is gathered after every run). None may be lost by a run that said it wrote.
TEST_P(GameRace, NoSaveOfTheGameIsLost) {
  constexpr std::uint32_t kRuns = 300;
  WriteAll(save, GameSave(0));
  TempDir logs;
  Game game(save, GetParam(), logs.File("game.log"));
  ASSERT_TRUE(game.started());
  RaceRecord record;
  for (std::uint32_t run = 1; run <= kRuns; ++run) {
    if (Wrote(Cli({"set", save, "hero.money=" + std::to_string(run)}))) record.wrote.insert(run);
    record.kept.Take(HistoryFolder(), BakOf(save));
  }
  std::uint64_t saves = 0;
  std::set<std::uint64_t> overwritten;
  const std::vector<Replaced> replaced = game.Stop(&saves, &overwritten);
  ExpectNoSaveLost(record, kRuns, saves, replaced, ReadAll(save), HistoryFolder(), overwritten);
}

INSTANTIATE_TEST_SUITE_P(Saves, GameRace, ::testing::Values(Game::Saves::kByRename, Game::Saves::kInPlace),
                         [](const auto& info) {
                           return std::string(info.param == Game::Saves::kByRename ? "ByRename" : "InPlace");
                         });

// Two runs at once on one save, each setting a key of its own: when both say they wrote, both
// values are in the save.
TEST_F(CliRaceTest, TwoRunsOnOneSaveThatBothWroteBothLand) {
  constexpr int kRounds = 300;
  WriteAll(save, PatternBytes(9642));
  int bothWrote = 0, lostOne = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string value = std::to_string(round % 99 + 1);
    CliResult first, second;
    std::thread other([&] { second = Cli({"set", save, "item.02=" + value}); });
    first = Cli({"set", save, "item.01=" + value});
    other.join();
    if (!Wrote(first) || !Wrote(second)) continue;
    ++bothWrote;
    const std::string bytes = ReadAll(save);
    if (bytes.size() != 9642 || bytes[4800] != round % 99 + 1 || bytes[4804] != round % 99 + 1) ++lostOne;
  }
  std::printf("[   race   ] %d of %d rounds both runs wrote; in %d of them a value was lost\n", bothWrote, kRounds,
              lostOne);
  EXPECT_EQ(lostOne, 0) << "of " << bothWrote << " rounds in which both said they wrote";
}

// Two runs at once on two saves in one folder do not get in each other's way.
TEST_F(CliRaceTest, TwoRunsOnTwoSavesInOneFolderBothWrite) {
  constexpr int kRounds = 300;
  const std::string second = dir.File("MIRUT02.DAT");
  WriteAll(save, PatternBytes(9642));
  WriteAll(second, OtherBytes(9642));
  int failed = 0;
  std::string firstFailure;
  for (int round = 0; round < kRounds; ++round) {
    const std::string value = "item.01=" + std::to_string(round % 99 + 1);
    CliResult a, b;
    std::thread other([&] { b = Cli({"set", second, value}); });
    a = Cli({"set", save, value});
    other.join();
    for (const CliResult* r : {&a, &b}) {
      if (Wrote(*r)) continue;
      ++failed;
      if (firstFailure.empty()) firstFailure = r->err;
    }
  }
  std::printf("[   race   ] %d of %d runs on two saves failed\n", failed, 2 * kRounds);
  EXPECT_EQ(failed, 0) << "the first: " << firstFailure;
  ExpectNothingLeftBeside(dir.path(), {"MIRUT01.DAT", "MIRUT02.DAT"});
}

// A run of the tool started with its output thrown away; its process id.
pid_t StartCli(const std::vector<std::string>& args) {
  std::vector<std::string> all{MIRUT_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Killed at any point of a write of the largest save, the tool leaves the save whole (as it was
// or as written) and, once a later write has run, nothing of its own beside it or in the history.
TEST_F(CliRaceTest, AWriteKilledAnywhereLeavesTheSaveWholeAndNothingBehind) {
  constexpr int kKills = 40;
  const std::string old = PatternBytes(layout::kMaximumFileSize);
  WriteAll(save, old);
  // How long a whole write takes here, found on a save of its own, so that the kills spread
  // over all of one.
  TempDir elsewhere;
  const std::string calibration = elsewhere.File("MIRUT01.DAT");
  WriteAll(calibration, old);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(Wrote(Cli({"set", calibration, "item.01=7"})));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

  auto whole = [&](const std::string& bytes, std::initializer_list<int> values) {
    if (bytes.size() != old.size() || std::memcmp(bytes.data(), old.data(), 4800) != 0 ||
        std::memcmp(bytes.data() + 4801, old.data() + 4801, old.size() - 4801) != 0)
      return false;
    if (bytes[4800] == old[4800]) return true;
    for (int v : values)
      if (bytes[4800] == v) return true;
    return false;
  };
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<long long> at(0, span.count() * 3 / 2);
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t pid = StartCli({"set", save, "item.01=" + std::to_string(7 + kill % 2)});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(whole(ReadAll(save), {7, 8})) << "after kill " << kill;
  }
  const CliResult last = Cli({"set", save, "item.01=9"});
  ASSERT_TRUE(Wrote(last)) << last.err;
  EXPECT_TRUE(whole(ReadAll(save), {9}) && ReadAll(save)[4800] == 9);
  ExpectNothingLeftBeside(dir.path(), {"MIRUT01.DAT"});
  ExpectNothingLeftInHistory({save, calibration});
}

}  // namespace
}  // namespace mirut::test
