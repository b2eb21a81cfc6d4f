#pragma once

#include <optional>
#include <string>
#include <vector>

// The command line as the commands read it.
namespace mirut::cli {

struct CommandLine {
  std::string command;
  std::vector<std::string> operands;
  bool help = false;
  bool json = false;
  bool allowShort = false;
  bool withoutBak = false;
};

// Output leaves in UTF-8 from the first line on, whatever goes wrong on the command line after
// the option: taken before anything is parsed.
void TakeOutputOptions(const std::vector<std::string>& args);

// nullopt, and problem says why, for an option the tool does not have.
std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* problem);

// The option given to a command that has no use for it is a mistake worth naming.
std::optional<std::string> MisplacedOption(const CommandLine& line);

}  // namespace mirut::cli
