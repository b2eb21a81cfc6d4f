#include "editors/save_editor.h"

#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "about/Aboutman.h"
#include "components/backup_history.h"
#include "components/pathsplit.h"
#include "components/save_writer.h"
#include "forms/application.h"
#include "forms/core_text.h"
#include "forms/fonts.h"
#include "forms/ui_seam.h"
#include "platform/file_access.h"
#include "platform/folders.h"
#include "savefile/layout.h"
#include "text/fieldtext.h"

namespace mirut::editors {

using forms::FromCore;
using forms::ToCore;

namespace {
constexpr int kStatusBarHeight = 19;
constexpr int kStatusPanelWidth = 500;

// Asked when the save on disk has no .BAK beside it: the write would leave at most the history
// copy to go back to. No is the default, and No writes nothing.
bool ConfirmWriteWithoutBackUp(const std::string& backUpName, const std::string& historyCopy,
                               const std::string& historyError) {
  QString text = backUpName.empty()
                     ? QStringLiteral("バックアップファイルを作成できませんでした。\n")
                     : QStringLiteral("バックアップファイル「%1」を作成できませんでした。\n").arg(FromCore(backUpName));
  if (!historyCopy.empty()) {
    text += QStringLiteral("書き込む前のデータは、バックアップ履歴に保存してあります。\n%1\n")
                .arg(FromCore(historyCopy));
  } else {
    text += QStringLiteral("バックアップ履歴にも保存できませんでした（%1）。\n"
                           "書き込むと、書き込む前のデータには戻せません。\n")
                .arg(FromCore(historyError));
  }
  text += QStringLiteral("\nこのまま書き込みますか？");
  return forms::Application->MessageBox(text, QStringLiteral("書き込み確認"),
                                        forms::MB_YESNO | forms::MB_ICONWARNING | forms::MB_DEFBUTTON2) ==
         forms::IDYES;
}

// A count of bytes as a person reads it: 9,642.
QString Bytes(std::uint64_t n) { return QLocale(QLocale::Japanese, QLocale::Japan).toString(qulonglong{n}); }

// Asked when a file cannot be a whole save: too short to hold every field, or larger than any
// save. No is the default, and No loads nothing.
bool ConfirmOddSize(const QString& name, std::uint64_t size) {
  QString text = QStringLiteral("ファイル「%1」の大きさは %2 バイトです。\n"
                                "セーブデータは %3 バイト以上あり、%4 バイト（%5 MiB）を超えることはありません。\n")
                     .arg(name, Bytes(size), Bytes(layout::kMinimumFileSize), Bytes(layout::kMaximumFileSize),
                          QString::number(layout::kMaximumFileSize >> 20));
  if (size < static_cast<std::uint64_t>(layout::kMinimumFileSize)) {
    text += QStringLiteral("このまま読み込むと、ファイルにない項目は 0 と表示され、"
                           "書き込むとその分がファイルに書き足されます。\n");
  } else {
    text += QStringLiteral("このまま読み込むと、しばらく時間がかかり、ファイルと同じ大きさのメモリーを使います。\n");
  }
  text += QStringLiteral("\nこのファイルを読み込みますか？");
  return forms::Application->MessageBox(text, QStringLiteral("読み込み確認"),
                                        forms::MB_YESNO | forms::MB_ICONWARNING | forms::MB_DEFBUTTON2) ==
         forms::IDYES;
}

// The file as it stands now, for a question about it: its size and when it was last changed.
QString NowOnDisk(const std::string& file) {
  const std::optional<platform::FileState> state = platform::RegularFileState(file);
  if (!state) return {};
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(state->modified / 1'000'000);
  return QStringLiteral("今のファイル: %1 バイト、%2 更新\n")
      .arg(Bytes(state->size), when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

// The local files a drag carries, in the platform's own form of path; nullopt when it carries
// anything else (a text, a web address): such a drag is not the window's.
std::optional<QStringList> DroppedFiles(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return std::nullopt;
  QStringList files;
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) return std::nullopt;
    files << QDir::toNativeSeparators(url.toLocalFile());
  }
  if (files.isEmpty()) return std::nullopt;
  return files;
}

// Takes a drag of files as a copy (or a link): never as a move, after which the source could
// remove the file it thinks was moved here.
bool AcceptFiles(QDropEvent* event) {
  if (DroppedFiles(event->mimeData())) {
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
      if (event->possibleActions() & action) {
        event->setDropAction(action);
        event->accept();
        return true;
      }
    }
  }
  event->ignore();
  return false;
}

}  // namespace

TSaveEditor::TSaveEditor(QWidget* owner, const QRect& designedBounds, FieldBinder binder,
                         std::vector<FieldDesign> design)
    : forms::TForm(owner, designedBounds, forms::TPosition::poScreenCenter),
      OpenDialog1(this),
      StatusBar1(new QStatusBar(this)),
      fields_(std::move(binder), std::move(design)),
      panel_(new QLabel(StatusBar1)) {
  setWindowTitle(QStringLiteral("ミルタリア"));
  OpenDialog1.Filter = QStringLiteral("セーブデータ（MIRUT*.DAT）|mirut*.dat");

  // The help file lies beside the program: its path with ".HLP" for its extension.
  const PathParts exe = SplitPath(ToCore(forms::Application->ExeName));
  forms::Application->HelpFile = FromCore(exe.WithoutExtension() + ".HLP");

  StatusBar1->setSizeGripEnabled(false);
  StatusBar1->setFont(font());
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setFixedWidth(kStatusPanelWidth);
  panel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StatusBar1->addWidget(panel_);
  setAcceptDrops(true);
}

QString TSaveEditor::StatusText() const { return panel_->text(); }

void TSaveEditor::resizeEvent(QResizeEvent* event) {
  forms::TForm::resizeEvent(event);
  StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

bool TSaveEditor::LoadChosenFile() {
  const QString loaded = OpenDialog1.FileName;
  OpenDialog1.FileName.clear();
  const bool chosen = OpenDialog1.Execute();
  const QString name = OpenDialog1.FileName;
  // Cancel, or No to a question about the file, changes nothing: a later write still goes to
  // the file that was loaded.
  OpenDialog1.FileName = loaded;
  return chosen && LoadFile(name);
}

bool TSaveEditor::LoadFile(const QString& name) {
  const std::string file = ToCore(name);
  // Looked at before a byte is read, so that a huge file is asked about, not read.
  const std::optional<std::uint64_t> size = platform::RegularFileSize(file);
  if (size && !layout::FitsASave(*size) && !ConfirmOddSize(name, *size)) return false;
  OpenDialog1.FileName = name;
  panel_->setText(name);
  QevFileDump1.FileName = file;
  if (QevFileDump1.ReadFile()) return true;
  forms::ShowMessage(FromCore(QevFileDump1.ErrMsg));
  return false;
}

bool TSaveEditor::GoOnOverChange(SaveWriter::DiskChange change) {
  using Change = SaveWriter::DiskChange;
  const QString name = OpenDialog1.FileName;
  const QString caption = QStringLiteral("書き込み確認");
  if (change == Change::kNone) return true;
  if (change == Change::kGone) {
    const QString text = QStringLiteral("ファイル「%1」は、読み込んだ後に削除されたか、名前が変えられています。\n"
                                        "書き込むと、このウィンドウの内容でファイルを作り直します。\n"
                                        "\n書き込みますか？")
                             .arg(name);
    return forms::Application->MessageBox(text, caption,
                                          forms::MB_YESNO | forms::MB_ICONWARNING | forms::MB_DEFBUTTON2) ==
           forms::IDYES;
  }
  QString text = change == Change::kChanged
                     ? QStringLiteral("ファイル「%1」は、読み込んだ後にほかのプログラムで書き換えられています"
                                      "（ゲームがセーブしたのかもしれません）。\n")
                     : QStringLiteral("ファイル「%1」は、名前を選んだときにはありませんでしたが、"
                                      "その後にほかのプログラムが作っています。\n");
  text = text.arg(name) + NowOnDisk(QevFileDump1.FileName);
  text += QStringLiteral("このまま書き込むと、そのファイルの内容は失われます"
                         "（書き込む前のファイルは、いつものように .BAK とバックアップ履歴に残ります）。\n"
                         "\n再読み込み: 今のファイルを読み込み直します。このウィンドウで変えた値は捨てられます。\n"
                         "上書き: このウィンドウの内容で書き込みます。\n"
                         "中止: 何も書き込みません。");
  const int answer = forms::Application->MessageBox(
      text, caption, forms::MB_YESNOCANCEL | forms::MB_ICONWARNING | forms::MB_DEFBUTTON3,
      {QStringLiteral("再読み込み"), QStringLiteral("上書き"), QStringLiteral("中止")});
  if (answer == forms::IDYES && LoadFile(name)) Button2Click();
  return answer == forms::IDNO;
}

void TSaveEditor::WriteBack(const std::function<void()>& storeFields) {
  // The safety net behind the .BAK; whatever becomes of it, the write goes on.
  BackupHistory history;
  SaveWriter writer(QevFileDump1, QevBackUpFile1, history);
  if (!GoOnOverChange(writer.ChangeOnDisk())) return;
  const SaveWriter::Prepared prepared = writer.Prepare(Trim(ToCore(OpenDialog1.FileName)));
  if (SaveWriter::NeedsConsent(prepared) &&
      !ConfirmWriteWithoutBackUp(Trim(QevBackUpFile1.BackUpFileName), prepared.historyCopy, history.ErrMsg)) {
    return;
  }
  storeFields();
  if (writer.Write()) {
    forms::ShowMessage(QStringLiteral("データを書き換えました。"));
  } else {
    forms::ShowMessage(FromCore(QevFileDump1.ErrMsg));
  }
}

void TSaveEditor::dragEnterEvent(QDragEnterEvent* event) { AcceptFiles(event); }

void TSaveEditor::dragMoveEvent(QDragMoveEvent* event) { AcceptFiles(event); }

void TSaveEditor::dropEvent(QDropEvent* event) {
  const std::optional<QStringList> files = DroppedFiles(event->mimeData());
  if (!files || !AcceptFiles(event)) return;
  // The program the file came from waits until the drop returns: questions and the load come
  // after it, as if ファイル読み込み had been chosen.
  QTimer::singleShot(0, this, [this, files = *files] { forms::Guarded([&] { LoadDropped(files); }); });
}

void TSaveEditor::LoadDropped(const QStringList& files) {
  if (files.size() > 1) {
    forms::ShowMessage(QStringLiteral("%1 個のファイルがドロップされました。\n"
                                      "読み込めるのは 1 つだけです。セーブデータのファイルを 1 つだけドロップしてください。")
                           .arg(files.size()));
    return;
  }
  const QString name = files.front();
  if (QFileInfo(name).isDir()) {
    forms::ShowMessage(QStringLiteral("「%1」はフォルダーです。\n"
                                      "フォルダーは読み込めません。セーブデータのファイルをドロップしてください。")
                           .arg(name));
    return;
  }
  // As a click on ファイル読み込み would, the focus leaves the field first, which checks it. In a
  // window that is not active, a focus change checks nothing: the field keeps it, and is checked
  // when it is left.
  if (isActiveWindow() && loadButton_) loadButton_->setFocus(Qt::OtherFocusReason);
  if (LoadFile(name)) ShowLoaded();
}

void TSaveEditor::ShowHelpTopic() { forms::Application->HelpContext(1); }

void TSaveEditor::ShowAbout() { forms::ShowModalAndDestroy(about::frmAboutMan, this); }

QPushButton* TSaveEditor::NewButton(int number, std::string_view caption, QPoint at, const QFont& font) {
  auto* b = new QPushButton(LayoutText(caption), this);
  b->setObjectName(QStringLiteral("Button%1").arg(number));
  b->setFont(font);
  b->setGeometry(QRect(at, QSize(145, 25)));
  b->setAutoDefault(false);
  b->setDefault(false);
  b->setFocusPolicy(Qt::StrongFocus);
  if (number == 1) loadButton_ = b;  // Button1 is "ファイル読み込み" in both editors
  return b;
}

void TSaveEditor::ChainTabOrder(const std::vector<QWidget*>& order) {
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

QFont ControlsFont() { return forms::UiFont(forms::Face::PGothic, 15, true); }

}  // namespace mirut::editors
