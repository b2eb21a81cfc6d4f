// The single-instance guard across real processes: a second copy is refused while the first
// lives, exactly one of many simultaneous starts wins, and the guard goes with its holder
// however it ends.
#include <gtest/gtest.h>

#include "platform/instance_guard.h"
#include "support/guard_holder.h"
#include "support/temp_dir.h"

using mirut::platform::OpenGuard;
using mirut::test::GuardHolder;

TEST(InstanceGuard, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
  mirut::test::IsolatedHome home;
  EXPECT_FALSE(OpenGuard("AppMutex"));
  GuardHolder first, second;
  ASSERT_EQ(first.Start(), "held");
  EXPECT_TRUE(OpenGuard("AppMutex"));
  EXPECT_EQ(second.Start(), "busy");
  EXPECT_EQ(second.Wait(), 1);
  first.Release();  // the holder exits normally
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_FALSE(OpenGuard("AppMutex"));
}

TEST(InstanceGuard, NoStaleGuardAfterTheHolderIsKilled) {
  mirut::test::IsolatedHome home;
  GuardHolder first;
  ASSERT_EQ(first.Start(), "held");
  first.Kill();
  EXPECT_EQ(first.Wait(), GuardHolder::kKilled);
  EXPECT_FALSE(OpenGuard("AppMutex"));
  GuardHolder again;
  EXPECT_EQ(again.Start(), "held");
}

TEST(InstanceGuard, OfManySimultaneousStartsExactlyOneWins) {
  mirut::test::IsolatedHome home;
  constexpr int kStarts = 8;
  GuardHolder holders[kStarts];
  for (auto& h : holders) h.Spawn();  // all are started before any result is read
  int held = 0;
  for (auto& h : holders) held += h.ReadLine() == "held";
  EXPECT_EQ(held, 1);
}
