#pragma once

#include <string>
#include <vector>

namespace mirut::test {

struct CliResult {
  int code = -1;        // the exit status; 128 + the signal when one ended it
  std::string out;      // standard output, in UTF-8 with LF line ends
  std::string err;      // standard error, the same
  std::string rawOut;   // standard output as its bytes came
};

// What the child runs under (POSIX only): as the unprivileged user nobody, with a file-size limit.
struct CliLimits {
  bool asNobody = false;
  unsigned long long fileSizeLimit = 0;  // bytes; 0 for none
};

// Runs mirut_cli as a process of its own with these arguments (in the system's encoding) and
// the environment of this one, its output going to files, and waits for it.
CliResult RunCli(const std::vector<std::string>& args, const CliLimits& limits = {});

}  // namespace mirut::test
