// The guard's race on Windows: a mutex that appears between the open and the create is refused
// and not kept alive once its maker is gone.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/instance_guard.h"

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
