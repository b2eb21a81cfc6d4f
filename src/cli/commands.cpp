#include "cli/commands.h"

#include <optional>

#include "cli/console.h"
#include "cli/help.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/subcommands.h"

// Every text of the tool is UTF-8 until it is written out, as are the core's messages and paths
// and the command line.
namespace mirut::cli {

int Run(const std::vector<std::string>& args) {
  TakeOutputOptions(args);
  std::string problem;
  const std::optional<CommandLine> line = Parse(args, &problem);
  if (!line) return UsageError(problem);
  if (line->help || line->command == "help") {
    return WriteOut(HelpText()) ? kDone : kOutputFailed;
  }
  if (line->command.empty()) return UsageError("コマンドを指定してください（dump, set, backups, restore）。");
  if (const auto option = MisplacedOption(*line))
    return UsageError("オプション " + *option + " は " + line->command + " では使えません。");
  if (line->command == "dump") return Dump(*line);
  if (line->command == "set") return Set(*line);
  if (line->command == "backups") return Backups(*line);
  if (line->command == "restore") return Restore(*line);
  return UsageError("コマンド" + Named(line->command) + "はありません（dump, set, backups, restore）。");
}

int RefuseCommandLine(const std::vector<std::string>& args, const std::string& problem) {
  TakeOutputOptions(args);
  return UsageError(problem);
}

}  // namespace mirut::cli
