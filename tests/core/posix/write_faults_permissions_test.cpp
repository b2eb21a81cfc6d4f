// Fault table rows: owners and permissions, as an unprivileged user. A read-only save, a
// read-only folder with and without a history to cover an in-place write, a sticky folder, a
// writable save of another user.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/write_scene.h"

using namespace mirut::test;

namespace {

// Each row's first lambda arranges owners and modes before the write, asNobody then runs the write
// without root's rights, and check adds to the assertions every row goes through.
std::vector<FaultCase> Rows() {
  std::vector<FaultCase> cases;
  {
    FaultCase c = Case("a read-only save, as an unprivileged user", [](Scene& s) -> Maybe {
                  Own(s.folder, kNobody, 0755);
                  // Mode 0444 denies writing even to the owner, while the folder still accepts new
                  // files. So the .BAK gets made and only the write of the save is refused.
                  Own(s.save, kNobody, 0444);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.expect = Expect::kCannotCreate;
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only folder: no .BAK, written in place over the history copy", [](Scene& s) -> Maybe {
                  Own(s.save, 0, 0666);
                  // To the unprivileged writer 0555 means look up and read, but not create or
                  // rename. No .BAK or temporary file can appear here, though the save itself
                  // stays writable through its 0666.
                  Own(s.folder, 0, 0555);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_FALSE(r.backedUp);
      EXPECT_EQ(ReadAll(r.kept), s.before);
      // Writing in place keeps the same file and so its owner; a replacement would belong to the
      // writer.
      ExpectOwner(s.save, 0);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only folder and no history: nothing covers an in-place write", [](Scene& s) -> Maybe {
                  Own(s.save, 0, 0666);
                  Own(s.folder, 0, 0555);
                  // The one difference from the row above: the writer cannot create anything in a
                  // data home that root owns with 0755, so no history copy exists.
                  Own(s.dataHome, 0, 0755);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.expect = Expect::kCannotCreate;
    c.check = [](const Scene&, const Report& r) { EXPECT_TRUE(r.kept.empty()); };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only folder, the save changed after its copies were made", [](Scene& s) -> Maybe {
                  Own(s.save, 0, 0666);
                  Own(s.folder, 0, 0555);
                  Own(s.dataHome, kNobody, 0700);
                  s.before = OtherBytes(100) + "changed";  // what the save holds when it is written
                  return std::nullopt;
                });
    c.asNobody = true;
    // The history copy now holds older bytes than the save, so it no longer covers an in-place
    // write, and the write must be refused.
    c.betweenCopiesAndWrite = [](const Scene& s) { WriteAll(s.save, s.before); };
    c.expect = Expect::kCannotCreate;
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a sticky folder, a writable save of another user", [](Scene& s) -> Maybe {
                  // The sticky bit lets anyone add files, but only the owner of an entry or of the
                  // folder, or root, may rename over it. The .BAK can be created, yet the
                  // stranger's save cannot be replaced.
                  Own(s.folder, 0, 01777);
                  Own(s.save, kStranger, 0666);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      ExpectOwner(s.save, kStranger);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a writable save of another user, as an unprivileged user", [](Scene& s) -> Maybe {
                  Own(s.folder, kNobody, 0755);
                  Own(s.save, kStranger, 0666);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    // The writer owns this folder and could rename a new file over the save, but that file would
    // then belong to the writer. The unchanged owner rules that out.
    c.check = [](const Scene& s, const Report&) { ExpectOwner(s.save, kStranger); };
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Permissions, WriteFault, ::testing::ValuesIn(Rows()), RowName);
