#pragma once

#include <cstdint>
#include <string>

// The tool's lines to the terminal, in UTF-8 until console.h writes them out.
namespace mirut::cli {

// A line of the result, or of the messages on standard error.
void Say(const std::string& utf8);
void Complain(const std::string& utf8);

// A name from the command line or the core, in the brackets the messages put around names.
std::string Named(const std::string& name);

// The problem with the command line and the reminder of --help; the exit status kUsage.
int UsageError(const std::string& what);

// A command's whole result: kDone, or kOutputFailed, said, when not all of it could be written.
int WriteResult(const std::string& utf8);

// A count as a person reads it: 9,642.
std::string Grouped(std::uint64_t n);

}  // namespace mirut::cli
