/*
 * Sends each message box, file choice and help request to the seam that was set, or else to the
 * real dialogs.
 */
#include "forms/ui_seam.h"

#include "forms/file_dialog.h"
#include "forms/help_viewer.h"
#include "forms/message_box.h"

namespace mirut::forms {
namespace {

class RealUi final : public UiSeam {
 public:
  MsgAnswer ShowMessageBox(QWidget* parent, const MessageRequest& r) override {
    MessageBox box(parent, r);
    box.exec();
    return box.Answer();
  }

  OpenFileResult OpenFile(QWidget* parent, const OpenFileRequest& r) override {
    return ShowOpenFileDialog(parent, r);
  }

  void ShowHelp(QWidget* parent, const QString& helpFile, int context) override {
    HelpViewer::Show(parent, helpFile, context);
  }
};

// Built at the first call that finds no replacement set.
RealUi& Real() {
  static RealUi real;
  return real;
}

// Not owned: a replacement must outlive its use here or be unset first.
UiSeam* current = nullptr;

}  // namespace

UiSeam& Ui() { return current ? *current : Real(); }
void SetUi(UiSeam* seam) { current = seam; }

}  // namespace mirut::forms
