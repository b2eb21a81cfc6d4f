#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mirut::forms {

// Message box flags and answers, with the values the windows' code is written in.
enum : unsigned {
  MB_OK = 0x00,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,  // the second button (No of MB_YESNO) is the one Enter presses
  MB_DEFBUTTON3 = 0x200,  // the third (Cancel of MB_YESNOCANCEL)
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

enum class MsgIcon { None, Stop, Question, Warning, Information };
// Escape and closing the box answer No of YesNo and Cancel of YesNoCancel.
enum class MsgButtons { Ok, YesNo, YesNoCancel };

struct MessageRequest {
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  int defaultAnswer = IDOK;  // the button that Enter presses
  // Captions in place of the standard ones (はい, いいえ, キャンセル), in the buttons' order;
  // empty: the standard ones.
  QStringList buttonTexts;
};

struct OpenFileRequest {
  QString filter;    // "description|pattern", as the windows state it
  QString fileName;  // shown in the name field when the dialog opens
};

struct OpenFileResult {
  bool accepted = false;
  QString fileName;
};

// Everything that waits for a person goes through here, so that tests can read what would have
// been shown and give the answer without a real modal box.
class UiSeam {
 public:
  virtual ~UiSeam() = default;
  virtual int ShowMessageBox(QWidget* parent, const MessageRequest& request) = 0;
  virtual OpenFileResult OpenFile(QWidget* parent, const OpenFileRequest& request) = 0;
  // The file exists when this is called.
  virtual void ShowHelp(QWidget* parent, const QString& helpFile, int context) = 0;
};

UiSeam& Ui();
// Replaces the seam (tests); nullptr goes back to the real dialogs.
void SetUi(UiSeam* seam);

}  // namespace mirut::forms
