/*
 * Adds line ends, brackets and prefixes to messages and passes them to WriteOut and WriteErr.
 * WriteResult is the one that turns a failed write into an exit status.
 */
#include "cli/output.h"

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/help.h"

namespace mirut::cli {

void Say(const std::string& utf8) { WriteOut(utf8 + "\n"); }

void Complain(const std::string& utf8) { WriteErr(utf8 + "\n"); }

std::string Named(const std::string& name) { return "「" + name + "」"; }

int UsageError(const std::string& what) {
  WriteErr("mirut_cli: " + what + "\n" + std::string(UsageHint()));
  return kUsage;
}

int WriteResult(const std::string& utf8) {
  if (WriteOut(utf8)) return kDone;
  Complain("結果を出力できませんでした。");
  return kOutputFailed;
}

std::string Grouped(std::uint64_t n) {
  // Built forwards rather than by inserts, which GCC 12 at -O3 takes for overlapping copies.
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits is still to come: in 9642 at i = 1, with 4 - 1
    // = 3 left.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace mirut::cli
