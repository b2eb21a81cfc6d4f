// The guard across real Wine or Windows processes: a second copy is refused while the first
// lives, and the guard goes with its holder however it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/instance_guard.h"
#include "support/win32_child.h"

namespace {

// guard_holder.exe, built beside this test program.
struct Holder : mirut::test::ChildProcess {
  Holder() : ChildProcess("\"" + mirut::test::HelperPath("guard_holder.exe") + "\"") {}
};

TEST(InstanceGuardWin32, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder first, second;
  ASSERT_EQ(first.Start(), "held");
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex"));
  EXPECT_EQ(second.Start(), "busy");
  EXPECT_EQ(second.Wait(), 1);
  first.CloseInput();  // the holder exits normally
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
}

TEST(InstanceGuardWin32, NoStaleGuardAfterTheHolderIsTerminated) {
  Holder first;
  ASSERT_EQ(first.Start(), "held");
  first.Terminate();
  EXPECT_EQ(first.Wait(), 255);
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder again;
  EXPECT_EQ(again.Start(), "held");
}

TEST(InstanceGuardWin32, OfManySimultaneousStartsExactlyOneWins) {
  constexpr int kStarts = 8;
  Holder holders[kStarts];
  for (auto& h : holders) h.Spawn();  // all are started before any result is read
  int held = 0;
  for (auto& h : holders) held += h.ReadLine() == "held";
  EXPECT_EQ(held, 1);
}

// The loser of a race sees the mutex appear between its open and its create. It must refuse,
// and must not keep the winner's mutex alive once the winner is gone.
TEST(InstanceGuardWin32, CreateRefusesAMutexMadeMeanwhileAndLetsItGo) {
  const std::string name = "MirutTestGuard" + std::to_string(std::random_device{}());
  HANDLE winner = ::CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(winner, nullptr);
  EXPECT_FALSE(mirut::platform::CreateGuard(name));
  ::CloseHandle(winner);
  EXPECT_FALSE(mirut::platform::OpenGuard(name));

  EXPECT_TRUE(mirut::platform::CreateGuard(name));
  EXPECT_TRUE(mirut::platform::OpenGuard(name));
  EXPECT_TRUE(mirut::platform::CreateGuard(name));  // the holder asking again is no rival
}

}  // namespace
