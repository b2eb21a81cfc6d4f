// Fault table rows: the names and the kind of the file the save's name leads to. A second hard
// link, a .BAK that is the save under another name, an extended attribute to keep, a FIFO or a
// link to a device in the save's place.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/write_scene.h"

using namespace mirut::test;

namespace {

std::vector<FaultCase> Rows() {
  std::vector<FaultCase> cases;
  {
    FaultCase c = Case("a save with a second hard link", [](Scene& s) -> Maybe {
                  if (::link(s.save.c_str(), (s.base + "/ELSEWHERE.DAT").c_str()) != 0) return "no hard links here";
                  return std::nullopt;
                });
    c.check = [](const Scene& s, const Report&) { EXPECT_EQ(ReadAll(s.base + "/ELSEWHERE.DAT"), s.image); };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("the .BAK is a hard link of the save itself", [](Scene& s) -> Maybe {
                  if (::link(s.save.c_str(), s.Bak().c_str()) != 0) return "no hard links here";
                  return std::nullopt;
                });
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_FALSE(r.backedUp);
      EXPECT_EQ(ReadAll(r.kept), s.before);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a save with an extended attribute", [](Scene& s) -> Maybe {
                  if (::setxattr(s.save.c_str(), "user.mirut", "kept", 4, 0) != 0) {
                    return std::string("no user attributes here: ") + std::strerror(errno);
                  }
                  Own(s.folder, kNobody, 0755);
                  Own(s.save, kNobody, 0644);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report&) {
      char value[16] = {};
      EXPECT_EQ(::getxattr(s.save.c_str(), "user.mirut", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    };
    cases.push_back(c);
  }
  {
    // Swapped in after loading: the editors hold the image, the name now names a FIFO.
    FaultCase c = Case("a FIFO in the save's place", [](Scene& s) -> Maybe {
                  fs::remove(s.save);
                  s.before.clear();
                  return ::mkfifo(s.save.c_str(), 0666) == 0 ? std::nullopt : Maybe("no FIFO");
                });
    c.expect = Expect::kCannotCreate;
    c.check = [](const Scene& s, const Report&) { ExpectFifo(s.save); };
    cases.push_back(c);
  }
  for (const char* device : {"/dev/full", "/dev/null"}) {
    FaultCase c = Case(device, [device](Scene& s) -> Maybe {
                  fs::remove(s.save);
                  s.before.clear();
                  return ::symlink(device, s.save.c_str()) == 0 ? std::nullopt : Maybe("no link");
                });
    c.name = device[5] == 'f' ? "a link to /dev/full" : "a link to /dev/null";
    c.expect = Expect::kCannotCreate;
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Links, WriteFault, ::testing::ValuesIn(Rows()), RowName);
