/*
 * Builds the Japanese texts of the questions and notices around loading, writing and dropping a
 * save, shows them in message boxes, and turns the button pressed into an answer that TSaveEditor
 * acts on. Nothing here changes a file or the save image. Each question has No or Cancel as its
 * default, and whatever is not an explicit choice to go on comes back as Cancel.
 * forms::Application must be set before a question is asked.
 */
#include "editors/save_messages.h"

#include <QDateTime>
#include <QLocale>
#include <optional>

#include "forms/application.h"
#include "forms/ui_seam.h"
#include "platform/folders.h"
#include "savefile/layout.h"

namespace mirut::editors {

namespace {

// A count of bytes as a person reads it: 9,642.
QString Bytes(std::uint64_t n) { return QLocale(QLocale::Japanese, QLocale::Japan).toString(qulonglong{n}); }

}  // namespace

NoBackUpAnswer ConfirmWriteWithoutBackUp(const std::string& backUpName, const std::string& historyCopy,
                                         const std::string& historyError) {
  QString text = QString::fromStdString(texts::WithoutBackUpFacts(backUpName, historyCopy, historyError));
  // With a history copy there is still a way back, so the warning that the old data is lost goes
  // in only without one.
  if (historyCopy.empty()) text += QStringLiteral("書き込むと、書き込む前のデータには戻せません。\n");
  text += QStringLiteral("\nこのまま書き込みますか？");
  const forms::YesNo answer =
      forms::Application->Ask(text, QStringLiteral("書き込み確認"), forms::MsgIcon::Warning, forms::YesNo::No);
  return answer == forms::YesNo::Yes ? NoBackUpAnswer::Write : NoBackUpAnswer::Cancel;
}

OddSizeAnswer ConfirmOddSize(const QString& name, std::uint64_t size) {
  // One arg call fills every place at once, so a "%2" inside the file name is not taken for a
  // placeholder. The shift by 20 turns bytes into whole MiB: 3,145,728 gives 3.
  QString text = QStringLiteral("ファイル「%1」の大きさは %2 バイトです。\n"
                                "セーブデータは %3 バイト以上あり、%4 バイト（%5 MiB）を超えることはありません。\n")
                     .arg(name, Bytes(size), Bytes(layout::kMinimumFileSize), Bytes(layout::kMaximumFileSize),
                          QString::number(layout::kMaximumFileSize >> 20));
  // A size that is not too short is taken as too large, so call this only for sizes outside the
  // limits.
  if (size < static_cast<std::uint64_t>(layout::kMinimumFileSize)) {
    text += QStringLiteral("このまま読み込むと、ファイルにない項目は 0 と表示され、"
                           "書き込むとその分がファイルに書き足されます。\n");
  } else {
    text += QStringLiteral("このまま読み込むと、しばらく時間がかかり、ファイルと同じ大きさのメモリーを使います。\n");
  }
  text += QStringLiteral("\nこのファイルを読み込みますか？");
  const forms::YesNo answer =
      forms::Application->Ask(text, QStringLiteral("読み込み確認"), forms::MsgIcon::Warning, forms::YesNo::No);
  return answer == forms::YesNo::Yes ? OddSizeAnswer::Load : OddSizeAnswer::Cancel;
}

QString NowOnDisk(const std::string& file) {
  const std::optional<platform::FileState> state = platform::RegularFileState(file);
  if (!state) return {};
  // The state's time is in nanoseconds: 1,700,000,000,123,456,789 becomes 1,700,000,000,123 ms,
  // shown in local time.
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(state->modified / 1'000'000);
  return QStringLiteral("今のファイル: %1 バイト、%2 更新\n")
      .arg(Bytes(state->size), when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

DiskChangeAnswer AskAboutDiskChange(DiskChange change, const QString& name, const QString& nowOnDisk) {
  const QString caption = QStringLiteral("書き込み確認");
  const QString facts = QString::fromStdString(texts::DiskChangeFacts(change, name.toStdString()));
  // Here Yes means Overwrite, while in the three-button question below Yes means Reload.
  if (change == DiskChange::kGone) {
    const QString text = facts + QStringLiteral("書き込むと、このウィンドウの内容でファイルを作り直します。\n"
                                                "\n書き込みますか？");
    const forms::YesNo answer = forms::Application->Ask(text, caption, forms::MsgIcon::Warning, forms::YesNo::No);
    return answer == forms::YesNo::Yes ? DiskChangeAnswer::Overwrite : DiskChangeAnswer::Cancel;
  }
  QString text = facts + nowOnDisk;
  text += QStringLiteral("このまま書き込むと、そのファイルの内容は失われます"
                         "（書き込む前のファイルは、いつものように .BAK とバックアップ履歴に残ります）。\n"
                         "\n再読み込み: 今のファイルを読み込み直します。このウィンドウで変えた値は捨てられます。\n"
                         "上書き: このウィンドウの内容で書き込みます。\n"
                         "中止: 何も書き込みません。");
  // The buttons stand where Yes, No and Cancel stand, captioned with what each does.
  switch (forms::Application->Ask(text, caption, forms::MsgIcon::Warning, forms::YesNoCancel::Cancel,
                                  {QStringLiteral("再読み込み"), QStringLiteral("上書き"), QStringLiteral("中止")})) {
    // These cases follow the order of the captions above; changing one without the other would
    // swap reloading and overwriting.
    case forms::YesNoCancel::Yes: return DiskChangeAnswer::Reload;
    case forms::YesNoCancel::No: return DiskChangeAnswer::Overwrite;
    case forms::YesNoCancel::Cancel: break;
  }
  return DiskChangeAnswer::Cancel;
}

void TellDroppedSeveral(qsizetype count) {
  forms::ShowMessage(QStringLiteral("%1 個のファイルがドロップされました。\n"
                                    "読み込めるのは 1 つだけです。セーブデータのファイルを 1 つだけドロップしてください。")
                         .arg(count));
}

// LoadDropped passes the path with native separators already, so it is shown as it comes.
void TellDroppedFolder(const QString& name) {
  forms::ShowMessage(QStringLiteral("「%1」はフォルダーです。\n"
                                    "フォルダーは読み込めません。セーブデータのファイルをドロップしてください。")
                         .arg(name));
}

}  // namespace mirut::editors
