/*
 * Turns the results of a SaveSession into messages and exit statuses, so that set and restore
 * report the same trouble in the same way. Both call LockSave, ReadSave and WriteSave in this
 * order on one session, and change the image or the target between the last two. A nullopt from
 * the first two means go on; WriteSave always gives the final status.
 */
#include "cli/save_steps.h"

#include <cstdint>

#include "cli/commands.h"
#include "cli/output.h"
#include "components/save_texts.h"
#include "savefile/layout.h"
#include "text/fieldtext.h"

namespace mirut::cli {

namespace {

constexpr SaveSession::SaveSizes kSaveSizes{static_cast<std::uint64_t>(layout::kMinimumFileSize), layout::kMaximumFileSize};

// How long a run waits for another writer of the same save (another run, an editor's write).
constexpr int kLockWait = 30000;

}  // namespace

std::optional<int> LockSave(SaveSession& session, const std::string& file) {
  if (session.Lock(file, kLockWait)) return std::nullopt;
  Complain(texts::SaveBusy(file));
  return kNotWritten;
}

std::optional<int> ReadSave(SaveSession& session, TQevFileDump& image, const std::string& file, bool allowShort) {
  SaveSession::Loaded loaded = session.Load(file, kSaveSizes);
  if (loaded.kind == SaveSession::Loaded::kOddSize) {
    // No save is this large, and holding it whole costs as much memory as the file is long.
    if (loaded.tooLarge) {
      Complain("ファイル" + Named(file) + "は " + std::to_string(loaded.size) + " バイトで、セーブデータの " +
               std::to_string(layout::kMaximumFileSize) + " バイト（" +
               std::to_string(layout::kMaximumFileSize >> 20) + " MiB）を超えています。\n使っていません。");
      return kCannotRead;
    }
    if (!allowShort) {
      Complain("ファイル" + Named(file) + "は " + std::to_string(loaded.size) + " バイトで、セーブデータの項目がすべて入る " +
               Grouped(layout::kMinimumFileSize) +
               " バイトに足りません。\n使っていません。短いファイルのまま使うには --allow-short を付けてください。");
      return kCannotRead;
    }
    // The file is loaded anew with short files allowed. This load can fail in its own way, so its
    // result goes through the check below like that of the first.
    loaded = session.Load(file, kSaveSizes, true);
  }
  if (loaded.kind != SaveSession::Loaded::kLoaded) {
    Complain(image.ErrMsg);
    return kCannotRead;
  }
  return std::nullopt;
}

// The checks run before anything is written: first a save that is busy, then one changed on disk,
// then a .BAK that could not be made. Only the last can be overruled, by withoutBak. A change on
// disk has its own status, kChangedOnDisk, so that a caller can tell it from the other refusals.
int WriteSave(SaveSession& session, const std::string& file, bool withoutBak, const std::string& done) {
  const SaveSession::Checked checked = session.CheckBeforeWrite(Trim(file));
  if (checked.busy) {
    Complain(texts::SaveBusy(file));
    return kNotWritten;
  }
  if (checked.change != DiskChange::kNone) {
    Complain(texts::DiskChangeFacts(checked.change, file) + "書き込んでいません。");
    return kChangedOnDisk;
  }
  if (checked.NeedsConsent()) {
    const std::string text = texts::WithoutBackUpFacts(checked.backUpName, checked.historyCopy, checked.historyError);
    if (!withoutBak) {
      Complain(text + "書き込んでいません。.BAK なしで書き込むには --without-bak を付けてください。");
      return kNotWritten;
    }
    // The facts are said even when the option permits the write, so that the missing .BAK does not
    // pass unnoticed.
    Complain(text + "--without-bak が指定されているので、.BAK なしで書き込みます。");
  }
  const SaveSession::Outcome outcome = session.Write({false, withoutBak});
  // Trouble with the history is a warning, whatever the outcome: it does not alter the exit
  // status.
  if (!outcome.historyProblem.empty()) Complain("警告: " + texts::HistoryProblem(outcome.historyProblem));
  switch (outcome.kind) {
    case SaveSession::Outcome::kWritten:
      // From restore, done is a whole line with its line end, so two lines are said; from set it
      // is empty.
      Say(done + "データを書き換えました。");
      return kDone;
    // The file can still change between CheckBeforeWrite and Write, so this outcome is possible
    // although the check above found no change.
    case SaveSession::Outcome::kChangedOnDisk:
      // Said only when it is so: the warning above tells when the history took no copy.
      Complain(texts::DiskChangeFacts(DiskChange::kChanged, file) + "書き込んでいません。" +
               (outcome.historyProblem.empty() ? "そのファイルは、バックアップ履歴にもコピーしてあります。" : ""));
      return kChangedOnDisk;
    default:
      Complain(outcome.message);
      return kNotWritten;
  }
}

}  // namespace mirut::cli
