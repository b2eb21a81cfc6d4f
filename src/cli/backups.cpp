/*
 * Lists the backup history's copies of one save as a table, built in full and then handed to
 * WriteResult, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/subcommands.h"
#include "cli/width.h"
#include "components/backup_history.h"
#include "components/pathsplit.h"

namespace mirut::cli {

namespace {

// The copy's file name alone, split where the path really has a separator.
std::string CopyName(const std::string& path) {
  const PathParts parts = SplitPath(path);
  return parts.name + parts.extension;
}

}  // namespace

int Backups(const CommandLine& line) {
  if (line.operands.size() != 1) return UsageError("backups にはファイルを 1 つ指定してください。");
  const std::string& file = line.operands[0];
  BackupHistory history;
  const std::vector<BackupHistory::Copy> copies = history.List(file);
  // An empty history is an answer, not an error, so the status is still 0.
  if (copies.empty()) {
    Say(Named(file) + "のバックアップ履歴にコピーはありません。");
    return kDone;
  }
  std::string out = Named(file) + "のバックアップ履歴（" + history.FolderFor(file) + "）\n";
  out += "番号  日時                 バイト数  ファイル\n";
  for (const BackupHistory::Copy& c : copies) {
    // Numbers are padded to 4 columns and sizes to 8, so copy 3 appears as three blanks and a 3.
    out += RightAligned(std::to_string(c.number), 4) + "  " + c.when + "  " + RightAligned(std::to_string(c.size), 8) +
           "  " + CopyName(c.path) + (c.first ? "  （最初のコピー、消されません）" : "") + "\n";
  }
  return WriteResult(out);
}

}  // namespace mirut::cli
