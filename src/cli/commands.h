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
  kChangedOnDisk = 6,  // the save changed on disk after it was read: not written, a copy of it kept
};

// Runs the command line: the arguments after the program's name, in UTF-8.
int Run(const std::vector<std::string>& args);

// A command line that cannot be run (an argument that is no text): problem says why, as a usage
// error; args, those that could be read, still choose how the output leaves.
int RefuseCommandLine(const std::vector<std::string>& args, const std::string& problem);

}  // namespace mirut::cli
