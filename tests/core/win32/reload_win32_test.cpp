// A load that fails on Windows after the game has saved over the file loaded: the write that
// follows still compares with what the image holds, not with what the failed load saw.
#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/file_io_hooks.h"
#include "support/reload_faults.h"
#include "support/restore.h"
#include "support/win32_files.h"

using namespace mirut::test;
using mirut::platform::win32::SaveFileIo;

namespace {

using Read = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);

int calls;

BOOL WINAPI ReadFails(HANDLE, LPVOID, DWORD, LPDWORD done, LPOVERLAPPED) {
  *done = 0;
  ::SetLastError(ERROR_CRC);
  return FALSE;
}
BOOL WINAPI ReadEndsEarly(HANDLE h, LPVOID data, DWORD size, LPDWORD done, LPOVERLAPPED o) {
  if (calls++ == 0) return ::ReadFile(h, data, size / 2, done, o);
  *done = 0;
  return TRUE;
}

void WithReads(Read read, const std::function<void()>& reload) {
  const Restore hooks(SaveFileIo());
  calls = 0;
  SaveFileIo().read = read;
  reload();
}

}  // namespace

TEST(ReloadWin32, AFailedReloadLeavesTheGamesSaveAChange) {
  const struct {
    const char* what;
    WhileReadsOfFail fail;
  } cases[] = {
      {"held by the game",
       [](const std::string& save, const std::function<void()>& reload) {
         FileHolder game(save);
         ASSERT_EQ(game.Start(), "held");
         reload();
         game.CloseInput();
         EXPECT_EQ(game.Wait(), 0);
       }},
      {"a device error", [](const std::string&, const std::function<void()>& reload) { WithReads(ReadFails, reload); }},
      {"the file ends early",
       [](const std::string&, const std::function<void()>& reload) { WithReads(ReadEndsEarly, reload); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAFailedReloadToLeaveTheGamesSaveAChange(c.fail);
  }
}
