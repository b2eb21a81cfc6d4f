#pragma once

#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "support/win32_text.h"  // the tests' own UTF-16 conversions
#endif

namespace mirut::test {

struct CliResult {
  int code = -1;        // the exit status; 128 + the signal when one ended it
  std::string out;      // standard output as the terminal shows it: UTF-8, LF line ends
  std::string err;      // standard error, the same
  std::string rawOut;   // standard output as its bytes came
  std::string rawErr;   // standard error, the same
};

// What the child runs under (POSIX only): as the unprivileged user nobody, with a file-size limit.
struct CliLimits {
  bool asNobody = false;
  unsigned long long fileSizeLimit = 0;  // bytes; 0 for none
};

// Runs mirut_cli as a process of its own with these arguments (UTF-8) and the environment of
// this one, its output going to files, and waits for it. out and err are read as the tool was
// asked to write them: UTF-8 with --utf8, on Windows the console's code page otherwise.
CliResult RunCli(const std::vector<std::string>& args, const CliLimits& limits = {});

#ifdef _WIN32
// Where the child's standard output and error go. Started so, the child has no console (as a
// program started by a service or by Wine without a terminal); kFilesFromAConsole gives it a
// console of its own, hidden, as `mirut_cli ... > file` typed in a console window does.
enum class Redirect { kFiles, kPipes, kFilesFromAConsole };

// The code page the child writes redirected output in without --utf8.
unsigned CodePageOf(Redirect redirect);

// The arguments as the system passes them, UTF-16, so that what UTF-8 cannot spell (a surrogate
// without its pair) can be passed too.
CliResult RunCliUtf16(const std::vector<std::wstring>& args, Redirect redirect = Redirect::kFiles);

#endif

}  // namespace mirut::test
