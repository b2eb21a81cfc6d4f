/*
 * Builds the Japanese sentences that tell a person how a write of a save stands, from the names
 * and error texts the caller passes in. The functions keep no state. DiskChangeFacts and
 * WithoutBackUpFacts close their lines with a line end; the other messages carry none, so a caller
 * that joins them to more text adds its own.
 */
#include "components/save_texts.h"

namespace mirut::texts {

namespace {
std::string Named(const std::string& name) { return "「" + name + "」"; }
}  // namespace

std::string DiskChangeFacts(DiskChange change, const std::string& name) {
  switch (change) {
    case DiskChange::kNone: break;
    case DiskChange::kChanged:
      return "ファイル" + Named(name) +
             "は、読み込んだ後にほかのプログラムで書き換えられています（ゲームがセーブしたのかもしれません）。\n";
    case DiskChange::kAppeared:
      return "ファイル" + Named(name) + "は、名前を選んだときにはありませんでしたが、その後にほかのプログラムが作っています。\n";
    case DiskChange::kGone:
      return "ファイル" + Named(name) + "は、読み込んだ後に削除されたか、名前が変えられています。\n";
  }
  return {};
}

std::string WithoutBackUpFacts(const std::string& backUpName, const std::string& historyCopy,
                               const std::string& historyError) {
  std::string text = backUpName.empty() ? "バックアップファイルを作成できませんでした。\n"
                                        : "バックアップファイル" + Named(backUpName) + "を作成できませんでした。\n";
  // A non-empty historyCopy decides the case and historyError is then ignored; the copy's name
  // stands bare on its own line.
  if (!historyCopy.empty()) return text + "書き込む前のデータは、バックアップ履歴に保存してあります。\n" + historyCopy + "\n";
  return text + "バックアップ履歴にも保存できませんでした（" + historyError + "）。\n";
}

std::string HistoryProblem(const std::string& error) {
  return "書き込む前のデータをバックアップ履歴に保存できませんでした（" + error + "）。";
}

std::string OldBytesAt(const std::string& copy) {
  return "書き込む前のデータは、" + Named(copy) + "に残っています。";
}

std::string SaveBusy(const std::string& name) {
  return "ファイル" + Named(name) + "には、ほかの mirut_cli かエディタが書き込んでいる最中です。"
         "待っても終わらなかったので、何も書き込んでいません。";
}

}  // namespace mirut::texts
