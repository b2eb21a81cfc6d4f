#include "forms/ui_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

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
    struct Choice {
      QMessageBox::StandardButton button;
      int answer;
    };
    std::vector<Choice> choices;
    switch (r.buttons) {
      case MsgButtons::Ok: choices = {{QMessageBox::Ok, IDOK}}; break;
      case MsgButtons::YesNo: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
      case MsgButtons::YesNoCancel:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    }
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      QPushButton* b = box.addButton(choices[i].button);
      if (i < static_cast<std::size_t>(r.buttonTexts.size())) {
        b->setText(r.buttonTexts[static_cast<qsizetype>(i)]);
        b->setIcon(QIcon());  // the standard button's picture says はい, いいえ or キャンセル
      }
      buttons.push_back(b);
      if (choices[i].answer == r.defaultAnswer) box.setDefaultButton(b);
    }
    // The last button is the one that does least: No, Cancel.
    QPushButton* escape = buttons.back();
    box.setEscapeButton(escape);
    box.exec();
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (box.clickedButton() == buttons[i]) return choices[i].answer;
    }
    return choices.back().answer;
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
