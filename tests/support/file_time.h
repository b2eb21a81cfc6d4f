#pragma once

// A file's modification time, set so that it can be set back exactly: to a whole second, which
// every platform's setter keeps (the one of the standard library for Windows keeps no finer).
#include <chrono>
#include <filesystem>
#include <string>

namespace mirut::test {

inline std::filesystem::file_time_type ToWholeSecond(const std::string& path) {
  const auto when = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(path));
  std::filesystem::last_write_time(path, when);
  return when;
}

}  // namespace mirut::test
