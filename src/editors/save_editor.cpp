#include "editors/save_editor.h"

#include <QLabel>
#include <QResizeEvent>
#include <QStatusBar>

#include "about/Aboutman.h"
#include "components/backup_history.h"
#include "components/pathsplit.h"
#include "components/save_writer.h"
#include "forms/application.h"
#include "forms/core_text.h"
#include "forms/fonts.h"
#include "forms/ui_seam.h"
#include "platform/file_access.h"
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
}

QString TSaveEditor::StatusText() const { return panel_->text(); }

void TSaveEditor::resizeEvent(QResizeEvent* event) {
  forms::TForm::resizeEvent(event);
  StatusBar1->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

bool TSaveEditor::LoadChosenFile() {
  const QString loaded = OpenDialog1.FileName;
  OpenDialog1.FileName.clear();
  if (!OpenDialog1.Execute()) {
    // Cancel changes nothing: a later write still goes to the file that was loaded.
    OpenDialog1.FileName = loaded;
    return false;
  }
  panel_->setText(OpenDialog1.FileName);
  QevFileDump1.FileName = ToCore(OpenDialog1.FileName);
  if (QevFileDump1.ReadFile()) return true;
  forms::ShowMessage(FromCore(QevFileDump1.ErrMsg));
  return false;
}

void TSaveEditor::WriteBack(const std::function<void()>& storeFields) {
  // The safety net behind the .BAK; whatever becomes of it, the write goes on.
  BackupHistory history;
  SaveWriter writer(QevFileDump1, QevBackUpFile1, history);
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
  return b;
}

void TSaveEditor::ChainTabOrder(const std::vector<QWidget*>& order) {
  for (std::size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

QFont ControlsFont() { return forms::UiFont(forms::Face::PGothic, 15, true); }

}  // namespace mirut::editors
