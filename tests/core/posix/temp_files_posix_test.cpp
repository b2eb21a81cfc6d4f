// Temporary files of a write: one that a running write holds is left alone however old it is,
// and the next write removes those a killed write left, beside the save and in the history.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "platform/posix/durable_write.h"
#include "support/posix_process.h"
#include "support/temp_dir.h"
#include "support/write_scene.h"

using namespace mirut::test;
using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;
using mirut::platform::posix::TempKey;

namespace {
// A temporary name as a write of owner would give it.
std::string TempOf(const std::string& folder, const std::string& owner, const std::string& random) {
  return folder + "/.mirut_e-tmp-" + TempKey(owner) + random + "~";
}
}  // namespace

TEST(WriteFaults, ATemporaryFileInUseIsNotRemoved) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string busy = TempOf(dir.path(), save, "000b0501");
  WriteAll(save, "old");
  WriteAll(busy, "in use");
  {
    LockHolder holder(busy);
    ASSERT_TRUE(holder.locked());
    EXPECT_EQ(WriteWholeFile(save, reinterpret_cast<const unsigned char*>("new"), 3), FileStatus::kOk);
    EXPECT_EQ(ReadAll(busy), "in use");
  }
  EXPECT_EQ(WriteWholeFile(save, reinterpret_cast<const unsigned char*>("newer"), 5), FileStatus::kOk);
  EXPECT_FALSE(std::filesystem::exists(busy)) << "released, it is stale and goes with the next write";
  EXPECT_EQ(ReadAll(save), "newer");
}

namespace {

std::vector<FaultCase> Rows() {
  std::vector<FaultCase> cases;
  {
    FaultCase c = Case("temporary files left by a killed write", [](Scene& s) -> Maybe {
                  WriteAll(TempOf(s.folder, "MIRUT01.DAT", "a1b2c3a1"), std::string(50000, 'T'));
                  WriteAll(TempOf(s.folder, "MIRUT01.BAK", "87654321"), "");
                  fs::create_directories(s.HistoryRoot());
                  return std::nullopt;
                });
    c.check = [](const Scene& s, const Report&) {
      EXPECT_TRUE(fs::exists(s.folder + "/MIRUT01.BAK"));
      EXPECT_EQ(fs::directory_iterator(s.folder) == fs::directory_iterator(), false);
    };
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Leftovers, WriteFault, ::testing::ValuesIn(Rows()), RowName);
