#pragma once

// The game and the tool writing one save at the same time, as the race tests play it on both
// platforms: the game's saves (each one told apart by a counter), and what the tool has kept of
// the bytes it replaced (the .BAK and the history, which prunes itself, so it is looked at after
// every run of the tool).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/image.h"
#include "support/temp_dir.h"

namespace mirut::test {

inline constexpr std::size_t kGameSaveSize = 9642;
inline constexpr std::size_t kCounterAt = 16;  // bytes that no key of the tool writes
inline constexpr std::size_t kMoneyAt = 4040;  // hero.money, which each run of the tool sets

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// The game's n-th save. Its money is 0, so that a run of the tool that set money to its own
// number can be told from the game.
inline std::string GameSave(std::uint64_t n) {
  static const std::string base = [] {
    std::string b = PatternBytes(kGameSaveSize);
    for (std::size_t i = 0; i < 4; ++i) b[kMoneyAt + i] = 0;
    return b;
  }();
  std::string b = base;
  for (std::size_t i = 0; i < 8; ++i) b[kCounterAt + i] = static_cast<char>(n >> (8 * i));
  return b;
}

// Which of the game's saves the bytes are; nullopt for anything else (the tool's, a cut file).
inline std::optional<std::uint64_t> GameSaveIn(const std::string& bytes) {
  if (bytes.size() != kGameSaveSize) return std::nullopt;
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < 8; ++i) n |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[kCounterAt + i])) << (8 * i);
  if (bytes != GameSave(n)) return std::nullopt;
  return n;
}

// The money in a save, little-endian; 0 for anything too short to hold it.
inline std::uint32_t MoneyIn(const std::string& bytes) {
  if (bytes.size() < kMoneyAt + 4) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[kMoneyAt + i])) << (8 * i);
  return v;
}

// One of the game's saves that another writer replaced, and the money of what stood in its
// place when the game came back to it (the number of the run that wrote it; 0: not a run's).
struct Replaced {
  std::uint64_t save = 0;
  std::uint32_t by = 0;
};

// Every content the .BAK and the history's copies have held, gathered run after run.
class KeptBytes {
 public:
  void Take(const std::string& historyFolder, const std::string& bak) {
    if (!historyFolder.empty()) {
      for (const std::string& name : Names(historyFolder)) {
        // Read every time: a game that rewrites its save in place may still be writing into a
        // file that has just become a copy.
        if (name == "path.txt") continue;
        const std::string bytes = ReadAll(historyFolder + kSeparator + name);
        read_.emplace(name, bytes);
        kept_.insert(bytes);
      }
    }
    kept_.insert(ReadAll(bak));
  }
  bool Holds(const std::string& bytes) const { return kept_.count(bytes) > 0; }

  // The history's copies that hold other bytes now than when first seen (a copy that still
  // shares its file with the save, which the game goes on writing in place).
  std::set<std::string> Changed(const std::string& historyFolder) const {
    std::set<std::string> changed;
    for (const std::string& name : Names(historyFolder)) {
      const auto seen = read_.find(name);
      if (seen != read_.end() && ReadAll(historyFolder + kSeparator + name) != seen->second) changed.insert(name);
    }
    return changed;
  }

 private:
  std::map<std::string, std::string> read_;  // each copy's name and its bytes when first read
  std::set<std::string> kept_;
};

// The game's saves that were replaced and are kept nowhere: not in the save, nor ever in the
// .BAK or the history, nor written over by the game itself (a game that rewrites its save in
// place and finds one of its own saves in the file it opened: the tool may have hidden that file
// for a moment, in which the game saved elsewhere, but what the game overwrites is its own).
inline std::vector<Replaced> Lost(const std::vector<Replaced>& replaced, const KeptBytes& kept,
                                  const std::string& saveNow,
                                  const std::set<std::uint64_t>& overwrittenByTheGame = {}) {
  std::vector<Replaced> lost;
  for (const Replaced& r : replaced) {
    const std::string bytes = GameSave(r.save);
    if (bytes != saveNow && !kept.Holds(bytes) && !overwrittenByTheGame.count(r.save)) lost.push_back(r);
  }
  return lost;
}

inline std::string Joined(const std::set<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s;
}

// What the tool's runs did while the game saved: which of them said they wrote, and every content
// the .BAK and the history held after each.
struct RaceRecord {
  KeptBytes kept;
  std::set<std::uint32_t> wrote;
};

// The race's verdict, said in one line and then held to: no save of the game lost, none by a run
// that said it wrote, and no history copy changed after it was made.
inline void ExpectNoSaveLost(const RaceRecord& record, std::uint32_t runs, std::uint64_t saves,
                             const std::vector<Replaced>& replaced, const std::string& saveNow,
                             const std::string& historyFolder,
                             const std::set<std::uint64_t>& overwrittenByTheGame = {}) {
  const std::vector<Replaced> lost = Lost(replaced, record.kept, saveNow, overwrittenByTheGame);
  std::size_t claimed = 0;
  for (const Replaced& r : lost) claimed += record.wrote.count(r.by);
  std::printf("[   race   ] %llu saves of the game, %zu replaced, %zu lost (%zu found replaced by a run that said it "
              "wrote); %zu of %u runs wrote\n",
              static_cast<unsigned long long>(saves), replaced.size(), lost.size(), claimed, record.wrote.size(), runs);
  EXPECT_GT(saves, 0u);
  EXPECT_TRUE(lost.empty()) << lost.size() << " of the game's " << saves << " saves lost, the first: save "
                            << lost.front().save << ", found replaced by run " << lost.front().by;
  EXPECT_EQ(claimed, 0u) << "runs said they wrote where what they replaced is kept nowhere";
  EXPECT_EQ(Joined(record.kept.Changed(historyFolder)), "") << "history copies changed after they were made";
}

// The names in dir beyond those allowed: what a write left behind.
inline std::set<std::string> LeftIn(const std::string& dir, const std::set<std::string>& allowed) {
  std::set<std::string> left;
  for (const std::string& name : Names(dir))
    if (!allowed.count(name)) left.insert(name);
  return left;
}


}  // namespace mirut::test
