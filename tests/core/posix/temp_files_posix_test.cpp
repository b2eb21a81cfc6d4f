// Temporary files of a write: one that a running write holds is left alone however old it is,
// and the next write removes those a killed write left, beside the save and in the history.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_access.h"
#include "support/posix_process.h"
#include "support/temp_dir.h"
#include "support/write_scene.h"

using namespace mirut::test;
using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;

TEST(WriteFaults, ATemporaryFileInUseIsNotRemoved) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string busy = dir.File(".mirut_e-tmp-00000000000b0501~");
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
                  WriteAll(s.folder + "/.mirut_e-tmp-a1b2c3a1b2c3a1b2~", std::string(50000, 'T'));
                  WriteAll(s.folder + "/.mirut_e-tmp-0987654321fedcba~", "");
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
