/*
 * Puts a backup copy, or any file given by its path, back over a save. The source is loaded into
 * the image of a SaveSession and written to the save by the steps that set uses too. The lock is
 * taken on the save to be replaced, not on the source, and before the source is read.
 */
#include <charconv>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/save_steps.h"
#include "cli/subcommands.h"
#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "text/fieldtext.h"

namespace mirut::cli {

int Restore(const CommandLine& line) {
  if (line.operands.empty() || line.operands.size() > 2)
    return UsageError("restore にはファイルと、省略できるコピー 1 つを指定してください。");
  const std::string& file = line.operands[0];
  BackupHistory history;
  const std::vector<BackupHistory::Copy> copies = history.List(file);
  std::string source, when;
  // Digits alone are always read as a copy's number; a file with such a name can be given as ./12.
  if (line.operands.size() == 1 || IsDigits(line.operands[1])) {
    const BackupHistory::Copy* chosen = nullptr;
    if (line.operands.size() == 1) {
      if (!copies.empty()) chosen = &copies.back();
    } else {
      const std::string& wanted = line.operands[1];
      unsigned long long number = 0;
      const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
      for (const BackupHistory::Copy& c : copies) {
        // The whole operand must convert: 12 and 000012 both find copy 12, while a number too
        // large for the type sets error and matches nothing.
        if (error == std::errc() && end == wanted.data() + wanted.size() && c.number == number) chosen = &c;
      }
    }
    if (!chosen) {
      Complain(line.operands.size() == 1
                   ? Named(file) + "のバックアップ履歴にコピーがありません。"
                   : Named(file) + "のバックアップ履歴に番号 " + line.operands[1] +
                         " のコピーはありません（mirut_cli backups で一覧を表示できます）。");
      return kCannotRead;
    }
    source = chosen->path;
    when = chosen->when;
  } else {
    // Not a number: the copy's path.
    source = line.operands[1];
  }

  TQevFileDump image;
  TQevBackUpFile backup;
  SaveSession session(image, backup);
  if (const auto busy = LockSave(session, file)) return *busy;
  if (const auto failed = ReadSave(session, image, source, line.allowShort)) return *failed;
  // The image was loaded from source, so the session has to be told which file the write is for
  // before WriteSave checks and writes it.
  session.WriteOver(file);
  const std::string what = Named(source) + (when.empty() ? "" : "（" + when + "）");
  return WriteSave(session, file, line.withoutBak, what + "を" + Named(file) + "に戻しました。\n");
}

}  // namespace mirut::cli
