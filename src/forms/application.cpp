#include "forms/application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/ui_seam.h"

namespace mirut::forms {

TApplication* Application = nullptr;

namespace {

QWidget* ActiveParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

}  // namespace

TApplication::TApplication(const QString& executablePath)
    : ExeName(executablePath), Title(TitleFromExecutable(executablePath)) {}

QString TApplication::TitleFromExecutable(const QString& executablePath) {
  QString name = executablePath;
  const qsizetype sep = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
  name = name.mid(sep + 1);
  name = name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
  // The first letter capitalised, the rest in lower case: "mirut_e" and "MIRUT_E.EXE" both give "Mirut_e".
  name = name.left(1).toUpper() + name.mid(1).toLower();
  return name;
}

// The windows were designed with Win32's boxes: Tell is MB_OK, Ask MB_YESNO or MB_YESNOCANCEL,
// with MB_DEFBUTTON2 where No is the default and MB_DEFBUTTON3 where Cancel is; the answers are
// IDOK, IDYES, IDNO and IDCANCEL. Anything but Yes or No counts as the last button's answer.
void TApplication::Tell(const QString& text, const QString& caption, MsgIcon icon) {
  Ui().ShowMessageBox(ActiveParent(), {text, caption, icon, MsgButtons::Ok, MsgAnswer::Ok, {}});
}

YesNo TApplication::Ask(const QString& text, const QString& caption, MsgIcon icon, YesNo byDefault) {
  const MsgAnswer d = byDefault == YesNo::Yes ? MsgAnswer::Yes : MsgAnswer::No;
  const MsgAnswer a = Ui().ShowMessageBox(ActiveParent(), {text, caption, icon, MsgButtons::YesNo, d, {}});
  return a == MsgAnswer::Yes ? YesNo::Yes : YesNo::No;
}

YesNoCancel TApplication::Ask(const QString& text, const QString& caption, MsgIcon icon, YesNoCancel byDefault,
                              const QStringList& buttonTexts) {
  const MsgAnswer d = byDefault == YesNoCancel::Yes ? MsgAnswer::Yes
                      : byDefault == YesNoCancel::No ? MsgAnswer::No
                                                     : MsgAnswer::Cancel;
  switch (Ui().ShowMessageBox(ActiveParent(), {text, caption, icon, MsgButtons::YesNoCancel, d, buttonTexts})) {
    case MsgAnswer::Yes: return YesNoCancel::Yes;
    case MsgAnswer::No: return YesNoCancel::No;
    default: return YesNoCancel::Cancel;
  }
}

void TApplication::ShowException(const std::exception& e) {
  Tell(QString::fromUtf8(e.what()) + u'.', Title, MsgIcon::Stop);
}

void TApplication::HelpContext(int context) {
  if (HelpFile.isEmpty() || !QFileInfo(HelpFile).isFile()) {
    Tell(QStringLiteral("ヘルプファイル「%1」が見つかりません。").arg(HelpFile), Title, MsgIcon::Warning);
    return;
  }
  Ui().ShowHelp(ActiveParent(), HelpFile, context);
}

void ShowMessage(const QString& text) {
  MessageRequest r;
  r.text = text;
  r.caption = Application ? Application->Title : QString();
  Ui().ShowMessageBox(ActiveParent(), r);
}

GuardedQApplication::GuardedQApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedQApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (Application) Application->ShowException(e);
  }
  return false;
}

void SetUpJapaneseUi(QApplication& app) {
  // Message boxes and dialogs speak in the windows' own face.
  QApplication::setFont(UiFont(Face::PGothic, 12));
  // The interface is Japanese whatever the user's locale, so Qt's standard texts must be too.
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_ja"}) {
    auto* tr = new QTranslator(&app);
    if (tr->load(QString::fromLatin1(name), dir) ||
        tr->load(QString::fromLatin1(name), QCoreApplication::applicationDirPath() + "/translations")) {
      app.installTranslator(tr);
    } else {
      delete tr;
    }
  }
}

}  // namespace mirut::forms
