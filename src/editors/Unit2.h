#pragma once

#include <cstdint>
#include <optional>

#include "editors/save_editor.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mirut::forms {
class TTabControl;
}

namespace mirut::editors {

// The status editor: the four characters' status, the date, the action counter and the money.
class TForm2 : public TSaveEditor {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner);

  forms::TTabControl* TabControl1;
  QFrame *Panel1, *Panel2;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6;

  // The fields and their labels, made from the layout's rows (fields_).
  QComboBox* const& ComboBox1 = fields_.ComboBox(1);
  QLineEdit *const &Edit1 = fields_.Edit(1), *const &Edit2 = fields_.Edit(2), *const &Edit3 = fields_.Edit(3);
  QLineEdit *const &Edit4 = fields_.Edit(4), *const &Edit5 = fields_.Edit(5), *const &Edit6 = fields_.Edit(6);
  QLineEdit *const &Edit7 = fields_.Edit(7), *const &Edit8 = fields_.Edit(8), *const &Edit9 = fields_.Edit(9);
  QLineEdit *const &Edit10 = fields_.Edit(10), *const &Edit11 = fields_.Edit(11), *const &Edit12 = fields_.Edit(12);
  QLineEdit *const &Edit13 = fields_.Edit(13), *const &Edit14 = fields_.Edit(14);
  QLabel *const &Label1 = fields_.Label(1), *const &Label2 = fields_.Label(2), *const &Label3 = fields_.Label(3);
  QLabel *const &Label4 = fields_.Label(4), *const &Label5 = fields_.Label(5), *const &Label6 = fields_.Label(6);
  QLabel *const &Label7 = fields_.Label(7), *const &Label8 = fields_.Label(8), *const &Label9 = fields_.Label(9);
  QLabel *const &Label10 = fields_.Label(10), *const &Label11 = fields_.Label(11), *const &Label12 = fields_.Label(12);
  QLabel *const &Label13 = fields_.Label(13), *const &Label14 = fields_.Label(14), *const &Label15 = fields_.Label(15);
  QLabel *const &Label16 = fields_.Label(16), *const &Label17 = fields_.Label(17);
  // The hint on Panel2.
  QLabel *Label18, *Label19, *Label20, *Label21, *Label22;

  // Fills the controls from the block of the tab and the calendar and purse; a tab other than
  // 0 ... 3 does nothing.
  void GetData(int tab);
  // Stores the controls there in the binding order; a text that is not an integer throws
  // EConvertError at its field, and the fields after it stay unwritten.
  void SetData(int tab);

  void TabControl1Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Edit1Exit(QLineEdit* Sender);
  void Edit6Exit(QLineEdit* Sender);
  void Edit10Exit(QLineEdit* Sender);
  void Edit11Exit(QLineEdit* Sender);
  void Edit12Exit(QLineEdit* Sender);
  void Edit14Exit(QLineEdit* Sender);

 protected:
  void FormCreate() override;
  void FormClose() override;

 private:
  void MakeTabControl(const QFont& font);
  void MakePanels(const QFont& font);
  // Shared by GetData and SetData: the first byte of the tab's block, with the tab's panel shown.
  std::optional<std::int32_t> SelectBlock(int tab);

  int currentTab_ = 0;  // the tab whose values the controls hold
};

// The status editor while it is open.
extern TForm2* Form2;

}  // namespace mirut::editors
