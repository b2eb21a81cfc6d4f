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

MsgIcon IconOf(unsigned flags) {
  switch (flags & 0xF0u) {
    case MB_ICONSTOP: return MsgIcon::Stop;
    case MB_ICONQUESTION: return MsgIcon::Question;
    case MB_ICONWARNING: return MsgIcon::Warning;
    case MB_ICONINFORMATION: return MsgIcon::Information;
    default: return MsgIcon::None;
  }
}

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

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags,
                             const QStringList& buttonTexts) {
  MessageRequest r;
  r.text = text;
  r.caption = caption;
  r.icon = IconOf(flags);
  r.buttonTexts = buttonTexts;
  switch (flags & 0x0Fu) {
    case MB_YESNO: r.buttons = MsgButtons::YesNo; break;
    case MB_YESNOCANCEL: r.buttons = MsgButtons::YesNoCancel; break;
    default: r.buttons = MsgButtons::Ok; break;
  }
  if (r.buttons == MsgButtons::Ok) {
    r.defaultAnswer = IDOK;
  } else if ((flags & 0xF00u) == MB_DEFBUTTON2) {
    r.defaultAnswer = IDNO;
  } else if ((flags & 0xF00u) == MB_DEFBUTTON3 && r.buttons == MsgButtons::YesNoCancel) {
    r.defaultAnswer = IDCANCEL;
  } else {
    r.defaultAnswer = IDYES;
  }
  return Ui().ShowMessageBox(ActiveParent(), r);
}

void TApplication::ShowException(const std::exception& e) {
  MessageBox(QString::fromUtf8(e.what()) + u'.', Title, MB_OK | MB_ICONSTOP);
}

void TApplication::HelpContext(int context) {
  if (HelpFile.isEmpty() || !QFileInfo(HelpFile).isFile()) {
    MessageBox(QStringLiteral("ヘルプファイル「%1」が見つかりません。").arg(HelpFile), Title,
               MB_OK | MB_ICONWARNING);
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
