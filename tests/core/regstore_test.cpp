// Behaviour of the placement store that both platform sides share.
#include "platform/regstore.h"

#include <gtest/gtest.h>

#include <random>

#include "support/temp_dir.h"

using mirut::platform::Registry;

namespace {
// A key of its own for every test, so tests that share one real registry cannot meet.
std::string FreshKey() {
  return "SOFTWARE\\QEV\\MIRUT_E_TEST\\K" + std::to_string(std::random_device{}());
}
}  // namespace

TEST(Registry, MissingKeyDoesNotOpenWithoutCreate) {
  mirut::test::IsolatedHome home;
  const std::string kKey = FreshKey();
  Registry reg;
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.ReadInteger("Top"));
  EXPECT_FALSE(reg.WriteInteger("Top", 1));
}

TEST(Registry, WrittenIntegersReadBackAcrossAccessors) {
  mirut::test::IsolatedHome home;
  const std::string kKey = FreshKey();
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_TRUE(reg.WriteInteger("Top", -20));
    EXPECT_TRUE(reg.WriteInteger("Left", 2147483647));
    reg.CloseKey();
    EXPECT_FALSE(reg.ReadInteger("Top"));  // closed
  }
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Top"), -20);
  EXPECT_EQ(reg.ReadInteger("left"), 2147483647);
  EXPECT_FALSE(reg.ReadInteger("Width"));
  // A parent of a stored key exists too.
  EXPECT_TRUE(Registry().OpenKey("SOFTWARE\\QEV\\MIRUT_E_TEST", false));
}
