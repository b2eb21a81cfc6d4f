/*
 * Backs up, restores and deletes one file by handing trimmed names to the platform layer, with
 * every failure turned into a false result and a text in ErrMsg; a backup name derived by DoBackUp
 * stays in BackUpFileName, where DoRestore and DoDelete read it.
 */
#include "components/qevbkup.h"

#include "components/pathsplit.h"
#include "platform/file_copy.h"
#include "text/fieldtext.h"  // the same trim as the field texts

namespace mirut {

bool TQevBackUpFile::DoBackUp() { return DoBackUp(platform::FolderFlush::kNow); }

bool TQevBackUpFile::DoBackUp(platform::FolderFlush flush) {
  const std::string org = Trim(OrgFileName);
  if (org.empty()) {
    ErrMsg = "バックアップ対象のファイル名が指定されていません。";
    return false;
  }
  // A name left here by an earlier call counts as given, so it must be cleared before OrgFileName
  // changes to another file.
  if (Trim(BackUpFileName).empty()) {
    BackUpFileName = MakeBackUpName(org);
    if (BackUpFileName.empty()) return false;
    // A path longer than the split takes gives a name cut short, which may be another file's:
    // such a backup is never made.
    const PathParts parts = SplitPath(org);
    if (parts.drive + parts.directory + parts.name + parts.extension != org) {
      // Emptied so that no later restore or delete acts on the cut name.
      BackUpFileName.clear();
      ErrMsg = "バックアップ処理でエラーが発生しました。";
      return false;
    }
  }
  if (!platform::CopyFileReplacing(org, Trim(BackUpFileName), flush)) {
    ErrMsg = "バックアップ処理でエラーが発生しました。";
    return false;
  }
  return true;
}

bool TQevBackUpFile::DoRestore() {
  const std::string org = Trim(OrgFileName);
  if (org.empty()) {
    ErrMsg = "復元先のファイル名が指定されていません。";
    return false;
  }
  const std::string backup = Trim(BackUpFileName);
  if (backup.empty()) {
    ErrMsg = "復元もとのファイル名が指定されていません。";
    return false;
  }
  if (!platform::CopyFileReplacing(backup, org)) {
    ErrMsg = "復元処理でエラーが発生しました。";
    return false;
  }
  return true;
}

bool TQevBackUpFile::DoDelete() {
  const std::string backup = Trim(BackUpFileName);
  if (backup.empty()) {
    ErrMsg = "削除するファイル名が指定されていません。";
    return false;
  }
  if (!platform::RemoveFile(backup)) {
    ErrMsg = "削除処理でエラーが発生しました。";
    return false;
  }
  return true;
}

std::string TQevBackUpFile::MakeBackUpName(const std::string& path) {
  const PathParts parts = SplitPath(path);
  if (parts.wildcard) {
    ErrMsg = "ファイル名にワイルドカードが含まれています。";
    return "";
  }
  std::string name = parts.WithoutExtension();
  // Empty only without drive, directory and name: ".txt" is all extension and gives
  // "~QEVBKUP.BAK", while "a/.txt" keeps "a/" and gives "a/.BAK".
  if (name.empty()) name = "~QEVBKUP";
  return name + ".BAK";
}

}  // namespace mirut
