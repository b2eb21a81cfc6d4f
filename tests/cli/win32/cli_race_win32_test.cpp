// mirut_cli.exe writing a save while the game writes it too, and killed part way
// (TerminateProcess): whatever a write replaces must be kept, a run that says it wrote must not
// have thrown away what it replaced, and a killed run leaves the save whole and nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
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
#include "support/win32_child.h"

namespace mirut::test {
namespace {

const std::string kWrittenLine = "データを書き換えました。";

bool Wrote(const CliResult& r) { return r.code == 0 && r.out.find(kWrittenLine) != std::string::npos; }

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

// The file whole, opened shared as a game would; false when it cannot be opened now (the tool
// holds it while it works).
bool ReadShared(const std::wstring& path, std::string& bytes) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[1 << 16];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ::ReadFile(h, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(h);
  return ok;
}

bool WriteTo(const std::wstring& path, const std::string& bytes) {
  const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD done = 0;
  const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
  return ::CloseHandle(h) && ok;
}

// The game, a thread of the test's own, saving again and again. Before each save it looks at
// what stands at the path: when that is not its own last save, another writer replaced that
// one, and it notes which and by what. A save it cannot make now (the tool holds the file) it
// makes again a moment later, as the game's own retry would.
class Game {
 public:
  enum class Saves { kByRename, kInPlace };

  Game(const std::string& save, Saves how, unsigned pauseMilliseconds)
      : save_(ToUtf16(save)), temp_(ToUtf16(save.substr(0, save.find_last_of("\\/") + 1) + "GAME.TMP")), how_(how),
        pause_(pauseMilliseconds) {
    thread_ = std::thread([this] { Play(); });
  }
  ~Game() { Stop(); }

  // Ends the game after one last look at the save; the game's saves that were replaced.
  std::vector<Replaced> Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
    }
    return replaced_;
  }
  std::uint64_t saves() const { return n_; }
  bool failed() const { return failed_; }

 private:
  void Note(const std::string& found) {
    if (found != GameSave(n_)) replaced_.push_back({n_, MoneyIn(found)});
  }

  void Play() {
    std::minstd_rand rng(::GetCurrentThreadId());
    std::string found;
    while (!stop_) {
      ::Sleep(rng() % (pause_ + 1));
      if (!ReadShared(save_, found)) continue;
      const std::string next = GameSave(n_ + 1);
      if (how_ == Saves::kByRename) {
        if (!WriteTo(temp_, next)) {
          failed_ = true;
          return;
        }
        if (!::MoveFileExW(temp_.c_str(), save_.c_str(), MOVEFILE_REPLACE_EXISTING)) continue;
      } else if (!WriteTo(save_, next)) {
        continue;
      }
      Note(found);
      ++n_;
    }
    while (!ReadShared(save_, found)) ::Sleep(1);
    Note(found);
    ::DeleteFileW(temp_.c_str());
  }

  std::wstring save_, temp_;
  Saves how_;
  unsigned pause_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> n_{0};
  std::vector<Replaced> replaced_;
  std::thread thread_;
};

class CliRaceWin32 : public CliTest {
 protected:
  std::string HistoryFolder() const { return BackupHistory().FolderFor(save); }

  // How long one run of the tool takes here, so that kills spread over all of one.
  unsigned MillisecondsOfARun(const std::string& of, const std::string& assignment) {
    const auto started = std::chrono::steady_clock::now();
    const CliResult r = Cli({"set", of, assignment});
    EXPECT_TRUE(Wrote(r)) << r.err;
    return static_cast<unsigned>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
  }
};

class GameRaceWin32 : public CliRaceWin32, public ::testing::WithParamInterface<Game::Saves> {};

// Run after run sets the money to the run's own number while the game saves; a game's save that
// a run replaced is kept in the save, the .BAK or the history (gathered after every run).
TEST_P(GameRaceWin32, NoSaveOfTheGameIsLost) {
  constexpr std::uint32_t kRuns = 150;
  WriteAll(save, GameSave(0));
  RaceRecord record;
  // Most of a run is Wine starting the process; the game saves many times in one, so that the
  // moments between the tool's read and its write are hit too.
  Game game(save, GetParam(), 20);
  for (std::uint32_t run = 1; run <= kRuns; ++run) {
    if (Wrote(Cli({"set", save, "hero.money=" + std::to_string(run)}))) record.wrote.insert(run);
    record.kept.Take(HistoryFolder(), BakOf(save));
  }
  const std::vector<Replaced> replaced = game.Stop();
  ASSERT_FALSE(game.failed()) << "the game could not save";
  ExpectNoSaveLost(record, kRuns, game.saves(), replaced, ReadAll(save), HistoryFolder());
}

INSTANTIATE_TEST_SUITE_P(Saves, GameRaceWin32, ::testing::Values(Game::Saves::kByRename, Game::Saves::kInPlace),
                         [](const auto& info) {
                           return std::string(info.param == Game::Saves::kByRename ? "ByRename" : "InPlace");
                         });

// Ended by TerminateProcess at any point of a write of the largest save, the tool leaves the
// save whole (as it was or as written) and, once a later write has run, nothing of its own
// beside it or in the history. Killed in the moment between moving the save aside and moving the
// new file in, it leaves the save under its aside name, and the tool's next read puts it back.
TEST_F(CliRaceWin32, AWriteKilledAnywhereLeavesTheSaveWholeAndNothingBehind) {
  constexpr int kKills = 30;
  const std::string old = PatternBytes(layout::kMaximumFileSize);
  WriteAll(save, old);
  TempDir elsewhere;
  const std::string calibration = elsewhere.File("MIRUT01.DAT");
  WriteAll(calibration, old);
  const unsigned span = MillisecondsOfARun(calibration, "item.01=7");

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
  std::uniform_int_distribution<unsigned> at(0, span * 3 / 2);
  const auto quoted = [](const std::string& arg) { return FromUtf16(QuotedArgument(ToUtf16(arg))); };
  const std::string tool = quoted(HelperPath("mirut_cli.exe"));
  int leftAside = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    ChildProcess run(tool + " set " + quoted(save) + " item.01=" + std::to_string(7 + kill % 2));
    run.Spawn();
    ::Sleep(at(rng));
    run.Terminate();
    run.Wait();
    if (::GetFileAttributesW(ToUtf16(save).c_str()) == INVALID_FILE_ATTRIBUTES) {
      ++leftAside;
      const CliResult read = Cli({"dump", save});
      EXPECT_EQ(read.code, 0) << "after kill " << kill << ": the read did not find the save aside\n" << read.err;
    }
    ASSERT_TRUE(whole(ReadAll(save), {7, 8})) << "after kill " << kill;
  }
  std::printf("[   kill   ] %d of %d kills left the save aside, and the next read put it back\n", leftAside, kKills);
  const CliResult last = Cli({"set", save, "item.01=9"});
  ASSERT_TRUE(Wrote(last)) << last.err;
  EXPECT_TRUE(whole(ReadAll(save), {9}) && ReadAll(save)[4800] == 9);
  EXPECT_EQ(Joined(LeftIn(dir.path(), {"MIRUT01.DAT", "MIRUT01.BAK"})), "") << "left beside the save";
  const BackupHistory history;
  std::set<std::string> folders;
  for (const std::string& s : {save, calibration}) {
    const std::string folder = history.FolderFor(s);
    folders.insert(NameOf(folder));
    std::set<std::string> allowed{"path.txt"};
    for (const auto& copy : history.List(s)) allowed.insert(NameOf(copy.path));
    EXPECT_EQ(Joined(LeftIn(folder, allowed)), "") << "left in the history's folder " << folder;
  }
  EXPECT_EQ(Joined(LeftIn(history.Root(), folders)), "") << "left in the history's root " << history.Root();
}

}  // namespace
}  // namespace mirut::test
