// The placement store on the real registry: what it stores, what it refuses to read, and where
// it goes for a user who may not change HKEY_LOCAL_MACHINE (a DACL granting Everyone only
// KEY_READ, which Wine enforces as Windows does under UAC).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/regstore.h"
#include "support/win32_registry_acl.h"
#include "support/win32_text.h"

using mirut::platform::Registry;
using mirut::test::ToUtf16;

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
// The root also shows that a key's name reaches the registry whole: "陈伟" lies outside code
// page 932, and spelled in it the key would be another.
TEST_F(RegistryWin32, TheRootSeamMovesEveryKey) {
  const std::string below =
      "Software\\mirut_e-tests\\R\xE9\x99\x88\xE4\xBC\x9F" + std::to_string(std::random_device{}());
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
  EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, ToUtf16(below + "\\" + key_).c_str(), 0, KEY_READ, &h),
            ERROR_SUCCESS);
  if (h) ::RegCloseKey(h);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, ToUtf16(below).c_str());
}

// Two places of the test's own: "machine" stands for HKEY_LOCAL_MACHINE, "user" for
// HKEY_CURRENT_USER. Either can be made read-only.
class RegistryWin32UserFallback : public ::testing::Test {
 protected:
  void SetUp() override { Registry::SetRoot(kCu + machine_, kCu + user_); }
  void TearDown() override {
    Registry::SetRoot("");
    for (const std::string& place : {machine_, user_}) {
      if (mirut::test::FullAccessResult(HKEY_CURRENT_USER, place) != ERROR_FILE_NOT_FOUND) {
        EXPECT_TRUE(mirut::test::SetEveryoneAccess(HKEY_CURRENT_USER, place, KEY_ALL_ACCESS));
      }
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, below_.c_str());
  }

  // Makes the place read-only for everyone, as UAC leaves HKEY_LOCAL_MACHINE to an ordinary user.
  void ReadOnly(const std::string& place) {
    HKEY h = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, place.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(h);
    ASSERT_TRUE(mirut::test::SetEveryoneAccess(HKEY_CURRENT_USER, place, KEY_READ));
    ASSERT_EQ(mirut::test::FullAccessResult(HKEY_CURRENT_USER, place), ERROR_ACCESS_DENIED);
  }

  void Plant(const std::string& place, DWORD top) {
    HKEY h = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, (place + "\\" + kKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(h, "Top", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&top), sizeof top);
    ::RegCloseKey(h);
  }

  // The Top stored in the place, as the registry itself reads it back; nullopt when none.
  std::optional<DWORD> StoredTop(const std::string& place) {
    HKEY h = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, (place + "\\" + kKey).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    DWORD type = 0, data = 0, size = sizeof data;
    const LONG rc = ::RegQueryValueExA(h, "Top", nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    ::RegCloseKey(h);
    if (rc != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
    return data;
  }

  static std::optional<std::int32_t> Restored() {
    Registry reg;
    if (!reg.OpenKey(kKey, false)) return std::nullopt;
    return reg.ReadInteger("Top");
  }

  static bool Saved(std::int32_t top) {
    Registry reg;
    reg.OpenKey(kKey, true);
    return reg.WriteInteger("Top", top);
  }

  static constexpr const char* kKey = "SOFTWARE\\QEV\\MIRUT_E\\UNIT1";
  const std::string kCu = "HKEY_CURRENT_USER\\";
  const std::string below_ = "Software\\mirut_e-tests\\F" + std::to_string(std::random_device{}());
  const std::string machine_ = below_ + "\\machine";
  const std::string user_ = below_ + "\\user";
};

TEST_F(RegistryWin32UserFallback, AWritableMachineKeepsThePlacement) {
  ASSERT_TRUE(Saved(30));
  EXPECT_EQ(StoredTop(machine_), 30u);
  EXPECT_EQ(StoredTop(user_), std::nullopt);
  EXPECT_EQ(Restored(), 30);
}

TEST_F(RegistryWin32UserFallback, AReadOnlyMachineSendsThePlacementToTheUser) {
  Plant(machine_, 11);
  ReadOnly(machine_);
  EXPECT_EQ(Restored(), std::nullopt);  // read-only: no restore from it, as before
  ASSERT_TRUE(Saved(40));
  EXPECT_EQ(StoredTop(user_), 40u);
  EXPECT_EQ(StoredTop(machine_), 11u);
  EXPECT_EQ(Restored(), 40);
}

// Once the user's key exists it is the one read and written, also where the machine's could be
// changed (an administrator who elevated once): what comes back is what was saved last.
TEST_F(RegistryWin32UserFallback, TheUsersKeyOnceMadeIsReadAndWritten) {
  Plant(machine_, 11);
  Plant(user_, 22);
  EXPECT_EQ(Restored(), 22);
  ASSERT_TRUE(Saved(33));
  EXPECT_EQ(StoredTop(user_), 33u);
  EXPECT_EQ(StoredTop(machine_), 11u);
}

TEST_F(RegistryWin32UserFallback, NeitherPlaceWritableFailsTheWrite) {
  Plant(user_, 22);
  ReadOnly(machine_);
  ReadOnly(user_);
  EXPECT_EQ(Restored(), std::nullopt);
  EXPECT_FALSE(Saved(44));
  EXPECT_EQ(StoredTop(user_), 22u);
}

}  // namespace
