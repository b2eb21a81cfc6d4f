// The guard across real processes: a second copy is refused while the first lives, and the guard
// goes with its holder however it ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/instance_guard.h"
#include "support/guard_holder_process.h"
#include "support/temp_dir.h"

using Holder = mirut::test::GuardHolderProcess;

TEST(InstanceGuard, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
  mirut::test::IsolatedHome home;
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder first, second;
  ASSERT_EQ(first.Start(), "held");
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex"));
  EXPECT_EQ(second.Start(), "busy");
  EXPECT_EQ(WEXITSTATUS(second.Wait()), 1);
  first.Release();  // the holder exits normally
  EXPECT_EQ(WEXITSTATUS(first.Wait()), 0);
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
}

TEST(InstanceGuard, NoStaleGuardAfterTheHolderIsKilled) {
  mirut::test::IsolatedHome home;
  Holder first;
  ASSERT_EQ(first.Start(), "held");
  first.Kill();
  EXPECT_TRUE(WIFSIGNALED(first.Wait()));
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder again;
  EXPECT_EQ(again.Start(), "held");
}

TEST(InstanceGuard, OfManySimultaneousStartsExactlyOneWins) {
  mirut::test::IsolatedHome home;
  constexpr int kStarts = 8;
  Holder holders[kStarts];
  for (auto& h : holders) h.Spawn();  // all are started before any result is read
  int held = 0;
  for (auto& h : holders) held += h.ReadLine() == "held";
  EXPECT_EQ(held, 1);
}

// The loser of two simultaneous starts is the one that finds no guard when it looks, and the
// other's when it creates its own: it must be refused. Made certain here by letting the other
// copy hold the guard before this one creates it.
TEST(InstanceGuard, CreatingIsRefusedWhileAnotherProcessHoldsTheGuard) {
  mirut::test::IsolatedHome home;
  Holder winner;
  ASSERT_EQ(winner.Start(), "held");
  EXPECT_FALSE(mirut::platform::CreateGuard("AppMutex"));
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex")) << "the refused attempt must not take the guard";
  winner.Release();
  winner.Wait();
  EXPECT_TRUE(mirut::platform::CreateGuard("AppMutex"));
  Holder later;
  EXPECT_EQ(later.Start(), "busy");
}
