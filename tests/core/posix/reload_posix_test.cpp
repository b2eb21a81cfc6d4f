// A load that fails on POSIX after the game has saved over the file loaded: the write that
// follows still compares with what the image holds, not with what the failed load saw.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix/file_io_hooks.h"
#include "support/posix_process.h"
#include "support/reload_faults.h"
#include "support/restore.h"

using namespace mirut::test;
using mirut::platform::posix::SaveFileIo;

namespace {

int calls;

void WithReads(ssize_t (*read)(int, void*, std::size_t), const std::function<void()>& reload) {
  const Restore hooks(SaveFileIo());
  calls = 0;
  SaveFileIo().read = read;
  reload();
}

}  // namespace

TEST(PosixReload, AFailedReloadLeavesTheGamesSaveAChange) {
  const struct {
    const char* what;
    WhileReadsOfFail fail;
  } cases[] = {
      {"held by the game",
       [](const std::string& save, const std::function<void()>& reload) {
         LockHolder game(save);
         ASSERT_TRUE(game.locked());
         reload();
       }},
      {"EIO",
       [](const std::string&, const std::function<void()>& reload) {
         WithReads([](int, void*, std::size_t) -> ssize_t { errno = EIO; return -1; }, reload);
       }},
      {"the file ends early",
       [](const std::string&, const std::function<void()>& reload) {
         WithReads([](int fd, void* buf, std::size_t n) -> ssize_t {
           return calls++ == 0 ? ::read(fd, buf, n / 2) : 0;
         }, reload);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAFailedReloadToLeaveTheGamesSaveAChange(c.fail);
  }
}
