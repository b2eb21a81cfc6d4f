// The guard's race on Windows: a mutex that appears between the open and the create is refused
// and not kept alive once its maker is gone; its name reaches the system whole, in any script.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/instance_guard.h"
#include "support/win32_text.h"

using mirut::test::ToUtf16;

TEST(InstanceGuardWin32, CreateRefusesAMutexMadeMeanwhileAndLetsItGo) {
  // "陈" lies outside code page 932: spelled in it, the name would be another mutex's.
  const std::string name = "MirutTestGuard\xE9\x99\x88" + std::to_string(std::random_device{}());
  HANDLE winner = ::CreateMutexW(nullptr, FALSE, ToUtf16(name).c_str());
  ASSERT_NE(winner, nullptr);
  EXPECT_FALSE(mirut::platform::CreateGuard(name));
  ::CloseHandle(winner);
  EXPECT_FALSE(mirut::platform::OpenGuard(name));

  EXPECT_TRUE(mirut::platform::CreateGuard(name));
  EXPECT_TRUE(mirut::platform::OpenGuard(name));
  EXPECT_TRUE(mirut::platform::CreateGuard(name));  // the holder asking again is no rival
}
