#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mirut::forms {

enum class MsgIcon { None, Stop, Question, Warning, Information };
// Escape and closing the box answer No of YesNo and Cancel of YesNoCancel.
enum class MsgButtons { Ok, YesNo, YesNoCancel };
// The standard button a box was answered with.
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct MessageRequest {
  QString text;
  QString caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  MsgAnswer defaultAnswer = MsgAnswer::Ok;  // the button that Enter presses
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
  virtual MsgAnswer ShowMessageBox(QWidget* parent, const MessageRequest& request) = 0;
  virtual OpenFileResult OpenFile(QWidget* parent, const OpenFileRequest& request) = 0;
  // The file exists when this is called.
  virtual void ShowHelp(QWidget* parent, const QString& helpFile, int context) = 0;
};

UiSeam& Ui();
// Replaces the seam (tests); nullptr goes back to the real dialogs.
void SetUi(UiSeam* seam);

}  // namespace mirut::forms
