// What Windows refuses for real: a read-only save, a folder that takes no new file. Wine run as
// root enforces neither, so these cases skip there; tools/test-win32.sh runs them again as an
// unprivileged user with MIRUT_REQUIRE_READ_ONLY set, and there they must run.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/cli_fixture.h"
#include "support/image.h"

namespace mirut::test {
namespace {

bool Required() { return std::getenv("MIRUT_REQUIRE_READ_ONLY") != nullptr; }

bool TakesWrites(const std::string& file) {
  const HANDLE h = ::CreateFileW(ToUtf16(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

using ReadOnlyWin32 = CliTest;

TEST_F(ReadOnlyWin32, AReadOnlySaveIsNotWritten) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  ASSERT_TRUE(::SetFileAttributesW(ToUtf16(save).c_str(), FILE_ATTRIBUTE_READONLY));
  if (TakesWrites(save)) {
    if (Required()) FAIL() << "read-only attribute not enforced";
    GTEST_SKIP() << "the read-only attribute is not enforced here (Wine run as root)";
  }
  const CliResult r = Cli({"set", save, "item.01=1"});
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.err, "ﾌｧｲﾙ " + save + " を作成できません\n");
  EXPECT_TRUE(ReadAll(save) == bytes);
}

// The folder named by MIRUT_LOCKED_FOLDER holds a save the user may write, but takes no new file:
// no .BAK, so the tool writes only when told, in place, under the history's copy.
TEST_F(ReadOnlyWin32, WithoutABakTheSaveIsWrittenOnlyWhenAskedFor) {
  const wchar_t* locked = ::_wgetenv(L"MIRUT_LOCKED_FOLDER");
  if (!locked) {
    if (Required()) FAIL() << "MIRUT_LOCKED_FOLDER is not set";
    GTEST_SKIP() << "needs a folder that takes no new file (tools/test-win32.sh makes one)";
  }
  save = FromUtf16(locked) + "\\MIRUT01.DAT";
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);

  CliResult r = Cli({"set", save, "item.01=1"});
  EXPECT_EQ(r.code, 4);
  EXPECT_TRUE(r.err.ends_with(".BAK なしで書き込むには --without-bak を付けてください。\n")) << r.err;
  EXPECT_TRUE(ReadAll(save) == bytes);

  r = Cli({"set", save, "item.01=1", "--without-bak"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAll(save)[4800], 1);
  const auto copies = History();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(ReadAll(copies[0].path) == bytes);
}

}  // namespace
}  // namespace mirut::test
