#pragma once

#include "forms/form.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace mirut::app {

// A radio group: a framed caption with items, of which at most one is selected; none (-1) at start.
class TRadioGroup;

// The main menu: choose an editor and press "次へ", or quit with "終了".
class TForm1 : public forms::TForm {
  Q_OBJECT

 public:
  TForm1();
  ~TForm1() override;

  TRadioGroup* RadioGroup1;
  QPushButton* Button1;
  QPushButton* Button2;

  void Button1Click();
  void Button2Click();

 protected:
  void FormCreate() override;
  void FormClose() override;
};

class TRadioGroup : public QWidget {
 public:
  TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items);
  int ItemIndex() const;
  void SetItemIndex(int index);
  QWidget* Item(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  QGroupBox* box_;
  QButtonGroup* group_;
  QList<QWidget*> items_;
};

// The main menu while the program runs.
extern TForm1* Form1;

}  // namespace mirut::app
