#pragma once

#include "forms/controls.h"
#include "credits/credit_scroll.h"
#include "forms/form.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace mirut::about {

// The About box: a heading, and a view in which the lines of a hidden memo rise over a
// background picture, each with a grey shadow, one pixel every 100 ms, over and over.
class TfrmAboutMan : public forms::TForm {
  Q_OBJECT

 public:
  explicit TfrmAboutMan(QWidget* owner);
  ~TfrmAboutMan() override;

  forms::TPanel* Panel1;
  forms::TImage* imgBack;
  forms::TImage* Image2;
  QLabel* Label1;
  forms::TImage* pbxView;
  QPushButton* Button1;
  QPlainTextEdit* Memo1;
  QTimer* Timer1;

  void Timer1Timer();
  void Button1Click();

  const credits::CreditScroll& Scroll() const { return scroll_; }

 protected:
  void FormCreate() override;
  void FormClose() override;
  // Esc closes the box as its OK does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  credits::CreditScroll scroll_;
};

// The About box while it is open.
extern TfrmAboutMan* frmAboutMan;

}  // namespace mirut::about
