#include "forms/ui_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "forms/file_dialog.h"
#include "forms/help_viewer.h"

namespace mirut::forms {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

class RealUi final : public UiSeam {
 public:
  int ShowMessageBox(QWidget* parent, const MessageRequest& r) override {
    QMessageBox box(ToQt(r.icon), r.caption, r.text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);  // file names are shown as they are, never as markup
    if (r.buttons == MsgButtons::YesNo) {
      QPushButton* yes = box.addButton(QMessageBox::Yes);
      QPushButton* no = box.addButton(QMessageBox::No);
      box.setDefaultButton(r.defaultAnswer == IDNO ? no : yes);
      box.setEscapeButton(no);
      box.exec();
      return box.clickedButton() == yes ? IDYES : IDNO;
    }
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
    box.exec();
    return IDOK;
  }

  OpenFileResult OpenFile(QWidget* parent, const OpenFileRequest& r) override {
    return ShowOpenFileDialog(parent, r);
  }

  void ShowHelp(QWidget* parent, const QString& helpFile, int context) override {
    HelpViewer::Show(parent, helpFile, context);
  }
};

RealUi& Real() {
  static RealUi real;
  return real;
}

UiSeam* current = nullptr;

}  // namespace

UiSeam& Ui() { return current ? *current : Real(); }
void SetUi(UiSeam* seam) { current = seam; }

}  // namespace mirut::forms
