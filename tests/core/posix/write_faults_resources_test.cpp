// Fault table rows: what a write needs running out. A small file system with no space or no
// inode left, a file-size limit below the save's size, a single descriptor left.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/write_scene.h"

using namespace mirut::test;

namespace {

std::vector<FaultCase> Rows() {
  std::vector<FaultCase> cases;
  {
    FaultCase c = Case("tmpfs with no inode and no byte left, the image grown from 4,000 to 9,642 bytes",
                [](Scene& s) -> Maybe {
                  if (auto skip = OnTmpfs(s, "size=256k,nr_inodes=16")) return skip;
                  UseUpSpace(s.folder);
                  UseUpInodes(s.folder);
                  return std::nullopt;
                });
    c.saveSize = 4000;
    c.expect = Expect::kWriteError;
    cases.push_back(c);
  }
  cases.push_back(Case("tmpfs with no inode left: written in place over the history copy", [](Scene& s) -> Maybe {
                     if (auto skip = OnTmpfs(s, "size=256k,nr_inodes=16")) return skip;
                     UseUpInodes(s.folder);
                     return std::nullopt;
                   }));
  {
    FaultCase c = Case("tmpfs with no byte left", [](Scene& s) -> Maybe {
                  if (auto skip = OnTmpfs(s, "size=256k,nr_inodes=64")) return skip;
                  UseUpSpace(s.folder);
                  return std::nullopt;
                });
    c.expect = Expect::kWriteError;
    cases.push_back(c);
  }
  {
    // ulimit -f 10: the copies and the write all run into the limit, and the program lives on.
    FaultCase c = Case("file-size limit of 10 KiB, a 20,000-byte save", NothingToArrange);
    c.saveSize = 20000;
    c.imageSize = 20000;
    c.inChild = [] {
      mirut::platform::IgnoreFileSizeSignal();
      const rlimit limit{10 * 1024, 10 * 1024};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(92);
    };
    c.expect = Expect::kWriteError;
    cases.push_back(c);
  }
  {
    // One descriptor left: the save opens, but neither a file beside it nor a copy to check
    // against can, so there is no safe way to write.
    FaultCase c = Case("descriptor limit: one descriptor left", NothingToArrange);
    c.betweenCopiesAndWrite = [](const Scene&) {
      const rlimit limit{32, 32};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(93);
      int last = -1;
      for (int fd; (fd = ::dup(0)) >= 0;) last = fd;
      if (last >= 0) ::close(last);
    };
    c.expect = Expect::kCannotCreate;
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(RunningOut, WriteFault, ::testing::ValuesIn(Rows()), RowName);
