#include "app/Unit1.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "app/placement.h"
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

TRadioGroup::TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items)
    : QWidget(parent), box_(forms::NewGroupBox(caption, this)), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box_);
    group_->addButton(b, i);
    items_ << b;
  }
  setFocusProxy(items_.isEmpty() ? nullptr : items_.first());
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < items_.size()) {
    static_cast<QRadioButton*>(items_[index])->setChecked(true);
  } else if (QAbstractButton* b = group_->checkedButton()) {
    group_->setExclusive(false);  // an exclusive group cannot otherwise go back to none
    b->setChecked(false);
    group_->setExclusive(true);
  }
}

QWidget* TRadioGroup::Item(int index) const { return items_.value(index); }

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

// Items share the height below the caption evenly, in one column, as the designer lays them out.
void TRadioGroup::Arrange() {
  box_->setGeometry(rect());
  if (items_.isEmpty()) return;
  const int text = QFontMetrics(font()).height();
  const int room = height() - text - 5;
  const int itemHeight = room / static_cast<int>(items_.size());
  const int top = text + 1 + (room % static_cast<int>(items_.size())) / 2;
  for (int i = 0; i < items_.size(); ++i) {
    items_[i]->setGeometry(8, top + i * itemHeight, width() - 10, itemHeight);
  }
}

TForm1::TForm1()
    : forms::TForm(nullptr, QRect(34, 430, 297, 179), forms::TPosition::poScreenCenter) {
  setWindowTitle(QStringLiteral("ミルタリア"));
  const QFont controls = UiFont(Face::PGothic, 15, true);

  RadioGroup1 = new TRadioGroup(this, QStringLiteral("選択"),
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

void TForm1::FormCreate() { RestorePlacement(*this, kUnit1Key); }

void TForm1::FormClose() { SavePlacement(*this, kUnit1Key); }

void TForm1::Button1Click() {
  switch (RadioGroup1->ItemIndex()) {
    case 0:
      forms::ShowModalAndDestroy(editors::Form2, this);
      break;
    case 1:
      forms::ShowModalAndDestroy(editors::Form3, this);
      break;
    default:
      forms::Application->MessageBox(QStringLiteral("どれかを選択してください！"), QStringLiteral("ミルタリア"),
                                     forms::MB_ICONWARNING | forms::MB_OK);
  }
}

void TForm1::Button2Click() {
  if (forms::Application->MessageBox(QStringLiteral("作業を終了しますか？"), QStringLiteral("終了"),
                                     forms::MB_ICONQUESTION | forms::MB_YESNO) == forms::IDYES) {
    Close();
  }
}

}  // namespace mirut::app
