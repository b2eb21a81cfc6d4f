// Fault table rows: a file system that cannot exchange two names or give a file a second name
// (FAT, some FUSE and network ones), and a save written in place whose disk fails part of the way.
#include <linux/fs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/file_io_hooks.h"
#include "support/write_scene.h"

using namespace mirut::test;
using mirut::platform::posix::SaveFileIo;

namespace {

int NoExchange(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  if (flags & RENAME_EXCHANGE) {
    errno = EINVAL;
    return -1;
  }
  return mirut::platform::posix::DefaultRenameAt2(fromDir, from, toDir, to, flags);
}

// The first write of more than a block writes a part of it, and the disk fails with the next.
ssize_t FailsOnceAfterAPart(int fd, const void* buf, std::size_t n, off_t at) {
  static int state = 0;  // 0: not yet cut, 1: cut, 2: failed once
  if (state == 0 && n > 4096) {
    state = 1;
    return ::pwrite(fd, buf, 4096, at);
  }
  if (state == 1) {
    state = 2;
    errno = EIO;
    return -1;
  }
  return ::pwrite(fd, buf, n, at);
}

Maybe SecondLink(Scene& s) {
  if (::link(s.save.c_str(), (s.base + "/ELSEWHERE.DAT").c_str()) != 0) return "no hard links here";
  return std::nullopt;
}

std::vector<FaultCase> Rows() {
  std::vector<FaultCase> cases;
  {
    FaultCase c = Case("names cannot be exchanged", NothingToArrange);
    c.inChild = [] { SaveFileIo().renameat2 = NoExchange; };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("neither exchange nor a second name", NothingToArrange);
    c.inChild = [] {
      SaveFileIo().renameat2 = [](int, const char*, int, const char*, unsigned) {
        errno = EINVAL;
        return -1;
      };
      SaveFileIo().link = [](const char*, const char*) {
        errno = EPERM;
        return -1;
      };
    };
    cases.push_back(c);
  }
  {
    // Written in place through both names: the old bytes go back where the disk failed.
    FaultCase c = Case("an in-place write that fails part of the way", SecondLink);
    c.inChild = [] { SaveFileIo().pwrite = FailsOnceAfterAPart; };
    c.expect = Expect::kWriteError;
    c.check = [](const Scene& s, const Report&) {
      EXPECT_TRUE(ReadAll(s.base + "/ELSEWHERE.DAT") == s.before) << "the old bytes are not back";
    };
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Exchange, WriteFault, ::testing::ValuesIn(Rows()), RowName);
