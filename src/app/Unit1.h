#pragma once

#include "forms/form.h"

class QPushButton;

namespace mirut::forms {
class TRadioGroup;
}

namespace mirut::app {

// The main menu: choose an editor and press "次へ", or quit with "終了".
class TForm1 : public forms::TForm {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  forms::TRadioGroup* RadioGroup1;
  QPushButton* Button1;
  QPushButton* Button2;

  void Button1Click();
  void Button2Click();

 protected:
  void FormCreate() override;
  void FormClose() override;
};

// The main menu while the program runs.
extern TForm1* Form1;

}  // namespace mirut::app
