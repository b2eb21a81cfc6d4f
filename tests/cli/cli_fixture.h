#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/run_cli.h"
#include "components/backup_history.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace mirut::test {

// A save in a folder of its own, and a backup history and placement store of the test's own.
class CliTest : public ::testing::Test {
 protected:
  IsolatedHome home;
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");

  static CliResult Cli(const std::vector<std::string>& args, const CliLimits& limits = {}) {
    return RunCli(args, limits);
  }

  static std::string BakOf(const std::string& path) { return path.substr(0, path.rfind('.')) + ".BAK"; }

  std::vector<BackupHistory::Copy> History(const std::string& of = "") const {
    return BackupHistory().List(of.empty() ? save : of);
  }

  static bool Exists(const std::string& path) {
#ifdef _WIN32
    return ::GetFileAttributesW(ToUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    return ::access(path.c_str(), F_OK) == 0;
#endif
  }

  static void MakeFolder(const std::string& path) {
#ifdef _WIN32
    ASSERT_TRUE(::CreateDirectoryW(ToUtf16(path).c_str(), nullptr)) << path;
#else
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
#endif
  }

  static void Remove(const std::string& path) {
#ifdef _WIN32
    ASSERT_TRUE(::DeleteFileW(ToUtf16(path).c_str())) << path;
#else
    ASSERT_EQ(std::remove(path.c_str()), 0) << path;
#endif
  }

  // The save as it was, and nothing made beside it or in the history.
  void ExpectUntouched(const std::string& bytes) const {
    EXPECT_TRUE(ReadAll(save) == bytes) << "the save changed";
    EXPECT_FALSE(Exists(BakOf(save))) << "a .BAK was made";
    EXPECT_TRUE(History().empty()) << "a history copy was made";
  }
};

}  // namespace mirut::test
