#pragma once

// POSIX only: what a file's inode says, and the temporary files a write may leave behind.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace mirut::test {

// stat of path, which must be there.
inline struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// The program's temporary files in dir: a new save being written (".mirut_e-tmp-…~"), a .BAK being
// copied ("….BAK.…").
inline std::vector<std::string> TempsIn(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".mirut_e-tmp-", 0) == 0 || name.find(".BAK.") != std::string::npos) found.push_back(name);
  }
  return found;
}

// The same in dir and every folder below it.
inline std::vector<std::string> TempsUnder(const std::string& dir) {
  std::vector<std::string> found = TempsIn(dir);
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory()) {
      for (const auto& t : TempsIn(it->path().string())) found.push_back(t);
    }
  }
  return found;
}

}  // namespace mirut::test
