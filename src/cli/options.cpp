/*
 * Turns the argument strings into a CommandLine in one pass from left to right: the first plain
 * word is the command, the later ones its operands. TakeOutputOptions is a pass of its own, so
 * that even a complaint about an unknown option leaves in the chosen encoding. Parse takes options
 * before or after the command, which is why MisplacedOption compares the two only once the line is
 * complete.
 */
#include "cli/options.h"

#include <string_view>

#include "cli/console.h"

namespace mirut::cli {

namespace {

constexpr std::string_view kUtf8Option = "--utf8";

}  // namespace

void TakeOutputOptions(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return;
    if (a == kUtf8Option) UseUtf8WhenRedirected();
  }
}

std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* problem) {
  CommandLine line;
  bool optionsEnd = false;
  for (const std::string& a : args) {
    if (!optionsEnd && (a == "--help" || a == "-h")) {
      line.help = true;
    } else if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && a == "--json") {
      line.json = true;
    } else if (!optionsEnd && a == "--allow-short") {
      line.allowShort = true;
    } else if (!optionsEnd && a == "--without-bak") {
      line.withoutBak = true;
    } else if (!optionsEnd && a == kUtf8Option) {
      // Taken by TakeOutputOptions.
    } else if (!optionsEnd && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      *problem = "オプション「" + a + "」はありません。";
      return std::nullopt;
    } else if (line.command.empty()) {
      // Plain words include "-x", a lone "-", and anything after "--". An empty argument leaves
      // command empty, so the next word is taken for it.
      line.command = a;
    } else {
      line.operands.push_back(a);
    }
  }
  return line;
}

std::optional<std::string> MisplacedOption(const CommandLine& line) {
  const std::string& c = line.command;
  if (line.json && c != "dump") return "--json";
  if (line.allowShort && c == "backups") return "--allow-short";
  if (line.withoutBak && (c == "dump" || c == "backups")) return "--without-bak";
  return std::nullopt;
}

}  // namespace mirut::cli
