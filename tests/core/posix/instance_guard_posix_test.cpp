// The guard's race on POSIX: the loser of two simultaneous starts is refused when it creates
// its own guard while the other copy holds one.
#include <gtest/gtest.h>

#include "platform/instance_guard.h"
#include "support/guard_holder.h"
#include "support/temp_dir.h"

using mirut::test::GuardHolder;

// The loser is the one that finds no guard when it looks, and the other's when it creates its
// own. Made certain here by letting the other copy hold the guard before this one creates it.
TEST(InstanceGuard, CreatingIsRefusedWhileAnotherProcessHoldsTheGuard) {
  mirut::test::IsolatedHome home;
  GuardHolder winner;
  ASSERT_EQ(winner.Start(), "held");
  EXPECT_FALSE(mirut::platform::CreateGuard("AppMutex"));
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex")) << "the refused attempt must not take the guard";
  winner.Release();
  winner.Wait();
  EXPECT_TRUE(mirut::platform::CreateGuard("AppMutex"));
  GuardHolder later;
  EXPECT_EQ(later.Start(), "busy");
}
