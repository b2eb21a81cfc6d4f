/*
 * Runs the main menu: a choice of two editors, a button that opens the chosen one and a button
 * that quits. The constructor builds the controls and connects the buttons, then has the placement
 * restored; FormClose saves it under the same key. Button1Click turns the radio group's index into
 * a modal editor window, and Button2Click closes the menu after a question.
 */
#include "app/Unit1.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>

#include "placement/placement.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/fonts.h"
#include "forms/ui_seam.h"

namespace mirut::app {

TForm1* Form1 = nullptr;

using forms::Face;
using forms::UiFont;

TForm1::TForm1()
    : forms::TForm(nullptr, QRect(34, 430, 297, 179), forms::TPosition::poScreenCenter) {
  setWindowTitle(QStringLiteral("ミルタリア"));
  const QFont controls = UiFont(Face::PGothic, 15, true);

  RadioGroup1 = new forms::TRadioGroup(this, QStringLiteral("選択"),
                                {QStringLiteral("ステータス変更"), QStringLiteral("アイテム数変更")});
  RadioGroup1->setFont(controls);
  RadioGroup1->setGeometry(16, 8, 257, 89);

  Button1 = new QPushButton(QStringLiteral("次へ"), this);
  Button1->setFont(controls);
  Button1->setGeometry(16, 112, 121, 25);
  Button2 = new QPushButton(QStringLiteral("終了"), this);
  Button2->setFont(controls);
  Button2->setGeometry(152, 112, 121, 25);
  for (QPushButton* b : {Button1, Button2}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // Each call puts its second widget right after its first, so the pairs must form a chain in this
  // order.
  setTabOrder(RadioGroup1->Item(0), RadioGroup1->Item(1));
  setTabOrder(RadioGroup1->Item(1), Button1);
  setTabOrder(Button1, Button2);

  forms::Handle(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  forms::Handle(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  CallFormCreate();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() { placement::RestorePlacement(*this, placement::kUnit1Key); }

void TForm1::FormClose() { placement::SavePlacement(*this, placement::kUnit1Key); }

// The cases follow the order of the captions given to RadioGroup1: 0 is the status editor, 1 the
// item editor. With neither chosen the index matches no case and a warning is shown.
void TForm1::Button1Click() {
  switch (RadioGroup1->ItemIndex()) {
    case 0:
      forms::ShowModalAndDestroy(editors::Form2, this);
      break;
    case 1:
      forms::ShowModalAndDestroy(editors::Form3, this);
      break;
    default:
      forms::Application->Tell(QStringLiteral("どれかを選択してください！"), QStringLiteral("ミルタリア"),
                               forms::MsgIcon::Warning);
  }
}

// The question belongs to this button, not to FormClose, so other ways of closing do not pass
// through it.
void TForm1::Button2Click() {
  if (forms::Application->Ask(QStringLiteral("作業を終了しますか？"), QStringLiteral("終了"), forms::MsgIcon::Question,
                              forms::YesNo::Yes) == forms::YesNo::Yes) {
    Close();
  }
}

}  // namespace mirut::app
