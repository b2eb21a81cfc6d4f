#pragma once

#include "cli/options.h"

// The commands, each given its command line; each returns the exit status.
namespace mirut::cli {

int Dump(const CommandLine& line);     // dump.cpp
int Set(const CommandLine& line);      // set.cpp
int Backups(const CommandLine& line);  // backups.cpp
int Restore(const CommandLine& line);  // restore.cpp

}  // namespace mirut::cli
