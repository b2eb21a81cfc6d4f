// The placement store on the real registry: what it stores, and what it refuses to read.
// Not covered here: a key that may be read but not changed. Wine grants full access to
// HKEY_LOCAL_MACHINE to every user, so such a key cannot be made under it.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/regstore.h"

using mirut::platform::Registry;

namespace {

class RegistryWin32 : public ::testing::Test {
 protected:
  void TearDown() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, base_.c_str()); }

  // The raw key, opened past the store, to plant values or look at what it wrote.
  HKEY Raw(const std::string& key) {
    HKEY h = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) {
      return nullptr;
    }
    return h;
  }

  const std::string base_ =
      "SOFTWARE\\QEV\\MIRUT_E_TEST\\W" + std::to_string(std::random_device{}());
  const std::string key_ = base_ + "\\UNIT1";
};

TEST_F(RegistryWin32, KeysAreMadeOnlyWhenAsked) {
  Registry reg;
  EXPECT_FALSE(reg.OpenKey(key_, false));
  EXPECT_EQ(Raw(base_), nullptr);  // a failed open leaves nothing behind

  ASSERT_TRUE(reg.OpenKey(key_, true));  // the parent is made with it
  HKEY h = Raw(key_);
  EXPECT_NE(h, nullptr);
  if (h) ::RegCloseKey(h);
  reg.CloseKey();
  EXPECT_TRUE(reg.OpenKey(key_, false));
}

TEST_F(RegistryWin32, WritesSignedIntegersAsDwords) {
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(key_, true));
  ASSERT_TRUE(reg.WriteInteger("Top", -20));
  HKEY h = Raw(key_);
  ASSERT_NE(h, nullptr);
  DWORD type = 0, data = 0, size = sizeof data;
  EXPECT_EQ(::RegQueryValueExA(h, "Top", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size),
            ERROR_SUCCESS);
  ::RegCloseKey(h);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(data, 0xFFFFFFECu);
}

// The registry returns any stored value into a DWORD buffer (a REG_SZ "12" reads as 12849), so
// only a REG_DWORD of exactly four bytes may count as an integer.
TEST_F(RegistryWin32, OnlyFourByteDwordsReadAsIntegers) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> bytes;
    std::optional<std::int32_t> expected;
  };
  const Case cases[] = {
      {"dword", REG_DWORD, {0x0C, 0x00, 0x00, 0x00}, 12},
      {"negative dword", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {"string", REG_SZ, {'1', '2', 0}, std::nullopt},
      {"binary of four bytes", REG_BINARY, {0x0C, 0x00, 0x00, 0x00}, std::nullopt},
      {"big-endian dword", REG_DWORD_BIG_ENDIAN, {0x00, 0x00, 0x00, 0x0C}, std::nullopt},
      {"short dword", REG_DWORD, {0x0C, 0x00}, std::nullopt},
      {"qword", REG_QWORD, {0x0C, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
  };
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(key_, true));
  HKEY h = Raw(key_);
  ASSERT_NE(h, nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(::RegSetValueExA(h, c.what, 0, c.type, c.bytes.data(),
                               static_cast<DWORD>(c.bytes.size())),
              ERROR_SUCCESS)
        << c.what;
  }
  ::RegCloseKey(h);
  for (const Case& c : cases) EXPECT_EQ(reg.ReadInteger(c.what), c.expected) << c.what;
  EXPECT_EQ(reg.ReadInteger("missing"), std::nullopt);
}

// Tests point the root at a key of their own; the real HKEY_LOCAL_MACHINE key is then untouched.
TEST_F(RegistryWin32, TheRootSeamMovesEveryKey) {
  const std::string below = "Software\\mirut_e-tests\\R" + std::to_string(std::random_device{}());
  Registry::SetRoot("HKEY_CURRENT_USER\\" + below);
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(key_, true));
    ASSERT_TRUE(reg.WriteInteger("Top", 7));
  }
  EXPECT_EQ(Registry::Location(), "HKEY_CURRENT_USER\\" + below + "\\SOFTWARE\\QEV\\MIRUT_E");
  Registry::SetRoot("");
  EXPECT_EQ(Raw(key_), nullptr);
  HKEY h = nullptr;
  EXPECT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, (below + "\\" + key_).c_str(), 0, KEY_READ, &h), ERROR_SUCCESS);
  if (h) ::RegCloseKey(h);
  ::RegDeleteTreeA(HKEY_CURRENT_USER, below.c_str());
}

}  // namespace
