#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <exception>

#include "forms/ui_seam.h"

namespace mirut::forms {

// The answers of a question with two buttons, and of one with three, in the buttons' order.
enum class YesNo { Yes, No };
enum class YesNoCancel { Yes, No, Cancel };

class TForm;

// The application object of the windows: title, message boxes, the exception report and help.
class TApplication {
 public:
  explicit TApplication(const QString& executablePath);

  // The executable's file name without directory, cut at its first ".", its first character in
  // upper case and every later one in lower case.
  static QString TitleFromExecutable(const QString& executablePath);

  QString ExeName;  // the executable's path
  QString Title;
  QString HelpFile;
  TForm* MainForm = nullptr;

  // A message with an OK button.
  void Tell(const QString& text, const QString& caption, MsgIcon icon);
  // A question. byDefault: the answer Enter gives; Escape gives the last button's. buttonTexts:
  // captions in place of the standard ones, in the buttons' order.
  YesNo Ask(const QString& text, const QString& caption, MsgIcon icon, YesNo byDefault);
  YesNoCancel Ask(const QString& text, const QString& caption, MsgIcon icon, YesNoCancel byDefault,
                  const QStringList& buttonTexts = {});
  // The standard report of an exception that a handler did not catch.
  void ShowException(const std::exception& e);
  // Opens the help file at a topic; a missing file is said so in a message, not a failure.
  void HelpContext(int context);
};

// The one application object, set while the program (or a test) runs.
extern TApplication* Application;

// The plain message dialog: no icon, an OK button, the application's title as caption.
void ShowMessage(const QString& text);

// Runs a window's handler the way the event loop would: whatever it throws is reported.
template <typename F>
void Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    if (Application) Application->ShowException(e);
  }
}

// Connects a signal to a window's handler the way the event loop runs handlers: what it throws
// is reported there, and never unwinds through Qt.
template <typename Sender, typename Signal, typename F>
void Handle(Sender* sender, Signal signal, QObject* context, F handler) {
  QObject::connect(sender, signal, context, [handler] { Guarded(handler); });
}

// QApplication that turns an exception escaping any event handler into the standard report,
// so the program goes on instead of ending. The last resort: handlers are Guarded themselves.
class GuardedQApplication : public QApplication {
 public:
  GuardedQApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own Japanese texts for standard buttons and dialogs, and the Japanese face for them.
void SetUpJapaneseUi(QApplication& app);

}  // namespace mirut::forms
