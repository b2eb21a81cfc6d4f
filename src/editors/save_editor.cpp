#include "editors/save_editor.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QResizeEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "about/Aboutman.h"
#include "components/backup_history.h"
#include "components/pathsplit.h"
#include "components/save_session.h"
#include "components/save_texts.h"
#include "editors/save_messages.h"
#include "forms/application.h"
#include "forms/fonts.h"
#include "forms/ui_seam.h"
#include "platform/file_access.h"
#include "platform/folders.h"
#include "savefile/layout.h"
#include "text/fieldtext.h"

namespace mirut::editors {


namespace {

constexpr SaveSession::SaveSizes kSaveSizes{static_cast<std::uint64_t>(layout::kMinimumFileSize), layout::kMaximumFileSize};
constexpr int kStatusBarHeight = 19;
constexpr int kStatusPanelWidth = 500;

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
  const PathParts exe = SplitPath(forms::Application->ExeName.toStdString());
  forms::Application->HelpFile = QString::fromStdString(exe.WithoutExtension() + ".HLP");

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
  const std::string file = name.toStdString();
  SaveSession session(QevFileDump1, QevBackUpFile1);
  SaveSession::Loaded loaded = session.Load(file, kSaveSizes);
  if (loaded.kind == SaveSession::Loaded::kOddSize) {
    if (ConfirmOddSize(name, loaded.size) != OddSizeAnswer::Load) return false;
    loaded = session.Load(file, kSaveSizes, true);
  }
  OpenDialog1.FileName = name;
  panel_->setText(name);
  if (loaded.kind == SaveSession::Loaded::kLoaded) return true;
  forms::ShowMessage(QString::fromStdString(QevFileDump1.ErrMsg));
  return false;
}

bool TSaveEditor::GoOnOverChange(DiskChange change) {
  if (change == DiskChange::kNone) return true;
  const QString name = OpenDialog1.FileName;
  const DiskChangeAnswer answer = AskAboutDiskChange(change, name, NowOnDisk(QevFileDump1.FileName));
  if (answer == DiskChangeAnswer::Reload && LoadFile(name)) Button2Click();
  return answer == DiskChangeAnswer::Overwrite;
}

void TSaveEditor::WriteBack(const std::function<void()>& storeFields) {
  SaveSession session(QevFileDump1, QevBackUpFile1);
  const std::string org = Trim(OpenDialog1.FileName.toStdString());
  bool overChange = false;
  bool stored = false;
  // Once more after each change found on disk, whether before the questions or by the write.
  for (;;) {
    const SaveSession::Checked checked = session.CheckBeforeWrite(org, overChange);
    if (checked.busy) {
      forms::ShowMessage(QString::fromStdString(texts::SaveBusy(QevFileDump1.FileName)));
      return;
    }
    if (checked.change != DiskChange::kNone && !overChange) {
      if (!GoOnOverChange(checked.change)) return;
      overChange = true;
      continue;
    }
    if (checked.NeedsConsent() &&
        ConfirmWriteWithoutBackUp(checked.backUpName, checked.historyCopy, checked.historyError) !=
            NoBackUpAnswer::Write) {
      return;
    }
    if (!stored) {
      storeFields();
      stored = true;
    }
    const SaveSession::Outcome outcome = session.Write({overChange, true});
    switch (outcome.kind) {
      case SaveSession::Outcome::kChangedOnDisk:
        overChange = false;
        continue;
      case SaveSession::Outcome::kWritten: {
        QString text = QStringLiteral("データを書き換えました。");
        if (!outcome.historyProblem.empty())
          text += u'\n' + QString::fromStdString(texts::HistoryProblem(outcome.historyProblem));
        forms::ShowMessage(text);
        return;
      }
      default:
        forms::ShowMessage(QString::fromStdString(outcome.message));
        return;
    }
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
    TellDroppedSeveral(files.size());
    return;
  }
  const QString name = files.front();
  if (QFileInfo(name).isDir()) {
    TellDroppedFolder(name);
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
