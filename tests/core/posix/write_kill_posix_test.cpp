// A write killed at any moment, beside the save or in place in a read-only folder: the save is
// the old one or the new one, or else the history copy is the old one; and the next write leaves
// no temporary file.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/posix_files.h"
#include "support/write_scene.h"

using namespace mirut::test;
using mirut::BackupHistory;

namespace {

// In place in a read-only folder, or beside the save.
class KilledWrite : public ::testing::TestWithParam<bool> {};

}  // namespace

// Half the kills fall anywhere in the sequence, half inside the write itself, part of the way
// through.
TEST_P(KilledWrite, AKillDuringALargeWriteLosesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "the read-only folder needs an unprivileged user to be played by root";
  const bool readOnlyFolder = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kSize = 16u << 20;  // the sanitizer's checks make every byte slow
#else
  constexpr std::size_t kSize = 64u << 20;
#endif
  constexpr int kKills = 6;
  using Clock = std::chrono::steady_clock;
  const std::string a = PatternBytes(kSize), b = OtherBytes(kSize);
  std::mt19937 rng{std::random_device{}()};
  TempDir dir;
  Scene s = NewScene(dir, 1, 1);
  s.before = a;
  s.image = b;
  WriteAll(s.save, a);
  if (readOnlyFolder) {
    Own(s.save, 0, 0666);
    Own(s.folder, 0, 0555);
    Own(s.dataHome, kNobody, 0700);
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const auto signalWrite = [&] {
    if (::write(go[1], "w", 1) != 1) ::_exit(94);
  };
  // One whole sequence first, to learn how long it and the write in it take.
  const Clock::time_point start = Clock::now();
  Writer w = StartWrite(s, readOnlyFolder, nullptr, signalWrite);
  char c;
  ASSERT_EQ(::read(go[0], &c, 1), 1);
  Report r = Finish(w);
  ASSERT_TRUE(r.written) << r.errMsg;
  const auto total = Clock::now() - start;

  int killedInTheMiddle = 0;
  for (int round = 0; round < kKills; ++round) {
    s.before = ReadAll(s.save);
    s.image = s.before == a ? b : a;
    const bool duringTheWrite = round % 2 == 1;
    w = StartWrite(s, readOnlyFolder, nullptr, signalWrite);
    if (duringTheWrite) {
      // Killed once a new file beside the save has grown to a chosen part of the image, or,
      // in place, once the save has begun to change; whichever the write does.
      ASSERT_EQ(::read(go[0], &c, 1), 1);
      const auto part = static_cast<std::uintmax_t>(
          std::uniform_real_distribution<double>(0.05, 0.95)(rng) * static_cast<double>(kSize));
      const std::string head = s.before.substr(0, 4096);
      for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
        bool reached = false;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(s.folder, ec)) {
          if (e.path() != s.save && e.path() != s.Bak() && e.file_size(ec) >= part) reached = true;
        }
        std::ifstream in(s.save, std::ios::binary);
        std::string now(4096, '\0');
        in.read(now.data(), 4096);
        if (reached || (readOnlyFolder && now != head)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    } else {
      const auto span = std::chrono::duration_cast<std::chrono::microseconds>(total).count();
      std::this_thread::sleep_for(std::chrono::microseconds(
          std::uniform_int_distribution<long long>(0, std::max<long long>(1, span * 9 / 10))(rng)));
    }
    ::kill(w.pid, SIGKILL);
    r = Finish(w);
    if (r.exit == 128 + SIGKILL) ++killedInTheMiddle;
    // The byte the writer may have sent before it died is not for the next round.
    const int flags = ::fcntl(go[0], F_GETFL);
    ::fcntl(go[0], F_SETFL, flags | O_NONBLOCK);
    while (::read(go[0], &c, 1) == 1) {
    }
    ::fcntl(go[0], F_SETFL, flags);

    const std::string after = ReadAll(s.save);
    const auto copies = BackupHistory(s.HistoryRoot()).List(s.save);
    const bool whole = after == s.before || after == s.image;
    const bool kept = !copies.empty() && ReadAll(copies.back().path) == s.before;
    EXPECT_TRUE(whole || kept) << "round " << round << ": the save is cut and no copy holds what it was";
    if (!readOnlyFolder) {
      EXPECT_TRUE(whole) << "round " << round << ": a write beside the save cut it";
    }
    if (!whole) s.before = after;  // restored by hand in real life; here the next write goes on from it
  }
  EXPECT_GT(killedInTheMiddle, 0) << "every write ended before its kill";

  // The next write clears what the kills left.
  s.before = ReadAll(s.save);
  s.image = s.before == a ? b : a;
  r = WriteAsTheEditorsDo(s, readOnlyFolder, nullptr, nullptr);
  EXPECT_TRUE(r.written) << r.errMsg;
  EXPECT_TRUE(ReadAll(s.save) == s.image);
  EXPECT_EQ(TempsIn(s.folder), std::vector<std::string>{});
  EXPECT_EQ(TempsUnder(s.HistoryRoot()), std::vector<std::string>{});
  ::close(go[0]);
  ::close(go[1]);
}

INSTANTIATE_TEST_SUITE_P(WriteFaults, KilledWrite, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "InPlaceInAReadOnlyFolder" : "BesideTheSave");
});
