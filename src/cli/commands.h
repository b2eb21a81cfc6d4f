#pragma once

#include <string>
#include <vector>

namespace mirut::cli {

// The program's exit status, as --help states it.
enum ExitCode : int {
  kDone = 0,
  kRejectedValue = 1,  // a key or a value was refused; nothing was written
  kUsage = 2,          // the command line is wrong
  kCannotRead = 3,     // the save or the copy could not be read, or is too short, or is no copy
  kNotWritten = 4,     // the write failed or was refused; the save is as it was
  kOutputFailed = 5,   // what was asked for could not be written out
};

// Runs the command line: the arguments after the program's name, in the system's encoding.
int Run(const std::vector<std::string>& args);

}  // namespace mirut::cli
