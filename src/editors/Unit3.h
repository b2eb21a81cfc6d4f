#pragma once

#include "editors/save_editor.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mirut::editors {

// The item editor: the counts of the 16 jewels and 36 items, on four overlapping pages of
// which the page buttons show one at a time. All 52 fields are loaded and stored together.
class TForm3 : public TSaveEditor {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* owner);

  // Tab controls without tabs, used as framed panels: "ＪＥＷＥＬ", "ＩＴＥＭ１", "ＩＴＥＭ２", "ＩＴＥＭ３".
  QFrame *TabControl1, *TabControl2, *TabControl3, *TabControl4;
  QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
  QPushButton *Button6, *Button7, *Button8, *Button9, *Button10;

  // The fields and their labels, made from the layout's rows (fields_). Edit1 ... Edit16 are the
  // jewels, Edit17 ... Edit52 the items; LabelN names EditN.
  QLineEdit *const &Edit1 = fields_.Edit(1), *const &Edit2 = fields_.Edit(2), *const &Edit3 = fields_.Edit(3);
  QLineEdit *const &Edit4 = fields_.Edit(4), *const &Edit5 = fields_.Edit(5), *const &Edit6 = fields_.Edit(6);
  QLineEdit *const &Edit7 = fields_.Edit(7), *const &Edit8 = fields_.Edit(8), *const &Edit9 = fields_.Edit(9);
  QLineEdit *const &Edit10 = fields_.Edit(10), *const &Edit11 = fields_.Edit(11), *const &Edit12 = fields_.Edit(12);
  QLineEdit *const &Edit13 = fields_.Edit(13), *const &Edit14 = fields_.Edit(14), *const &Edit15 = fields_.Edit(15);
  QLineEdit *const &Edit16 = fields_.Edit(16), *const &Edit17 = fields_.Edit(17), *const &Edit18 = fields_.Edit(18);
  QLineEdit *const &Edit19 = fields_.Edit(19), *const &Edit20 = fields_.Edit(20), *const &Edit21 = fields_.Edit(21);
  QLineEdit *const &Edit22 = fields_.Edit(22), *const &Edit23 = fields_.Edit(23), *const &Edit24 = fields_.Edit(24);
  QLineEdit *const &Edit25 = fields_.Edit(25), *const &Edit26 = fields_.Edit(26), *const &Edit27 = fields_.Edit(27);
  QLineEdit *const &Edit28 = fields_.Edit(28), *const &Edit29 = fields_.Edit(29), *const &Edit30 = fields_.Edit(30);
  QLineEdit *const &Edit31 = fields_.Edit(31), *const &Edit32 = fields_.Edit(32), *const &Edit33 = fields_.Edit(33);
  QLineEdit *const &Edit34 = fields_.Edit(34), *const &Edit35 = fields_.Edit(35), *const &Edit36 = fields_.Edit(36);
  QLineEdit *const &Edit37 = fields_.Edit(37), *const &Edit38 = fields_.Edit(38), *const &Edit39 = fields_.Edit(39);
  QLineEdit *const &Edit40 = fields_.Edit(40), *const &Edit41 = fields_.Edit(41), *const &Edit42 = fields_.Edit(42);
  QLineEdit *const &Edit43 = fields_.Edit(43), *const &Edit44 = fields_.Edit(44), *const &Edit45 = fields_.Edit(45);
  QLineEdit *const &Edit46 = fields_.Edit(46), *const &Edit47 = fields_.Edit(47), *const &Edit48 = fields_.Edit(48);
  QLineEdit *const &Edit49 = fields_.Edit(49), *const &Edit50 = fields_.Edit(50), *const &Edit51 = fields_.Edit(51);
  QLineEdit *const &Edit52 = fields_.Edit(52);
  QLabel *const &Label1 = fields_.Label(1), *const &Label2 = fields_.Label(2), *const &Label3 = fields_.Label(3);
  QLabel *const &Label4 = fields_.Label(4), *const &Label5 = fields_.Label(5), *const &Label6 = fields_.Label(6);
  QLabel *const &Label7 = fields_.Label(7), *const &Label8 = fields_.Label(8), *const &Label9 = fields_.Label(9);
  QLabel *const &Label10 = fields_.Label(10), *const &Label11 = fields_.Label(11), *const &Label12 = fields_.Label(12);
  QLabel *const &Label13 = fields_.Label(13), *const &Label14 = fields_.Label(14), *const &Label15 = fields_.Label(15);
  QLabel *const &Label16 = fields_.Label(16), *const &Label17 = fields_.Label(17), *const &Label18 = fields_.Label(18);
  QLabel *const &Label19 = fields_.Label(19), *const &Label20 = fields_.Label(20), *const &Label21 = fields_.Label(21);
  QLabel *const &Label22 = fields_.Label(22), *const &Label23 = fields_.Label(23), *const &Label24 = fields_.Label(24);
  QLabel *const &Label25 = fields_.Label(25), *const &Label26 = fields_.Label(26), *const &Label27 = fields_.Label(27);
  QLabel *const &Label28 = fields_.Label(28), *const &Label29 = fields_.Label(29), *const &Label30 = fields_.Label(30);
  QLabel *const &Label31 = fields_.Label(31), *const &Label32 = fields_.Label(32), *const &Label33 = fields_.Label(33);
  QLabel *const &Label34 = fields_.Label(34), *const &Label35 = fields_.Label(35), *const &Label36 = fields_.Label(36);
  QLabel *const &Label37 = fields_.Label(37), *const &Label38 = fields_.Label(38), *const &Label39 = fields_.Label(39);
  QLabel *const &Label40 = fields_.Label(40), *const &Label41 = fields_.Label(41), *const &Label42 = fields_.Label(42);
  QLabel *const &Label43 = fields_.Label(43), *const &Label44 = fields_.Label(44), *const &Label45 = fields_.Label(45);
  QLabel *const &Label46 = fields_.Label(46), *const &Label47 = fields_.Label(47), *const &Label48 = fields_.Label(48);
  QLabel *const &Label49 = fields_.Label(49), *const &Label50 = fields_.Label(50), *const &Label51 = fields_.Label(51);
  QLabel *const &Label52 = fields_.Label(52);

  // Fill all 52 edits from the image, and store them back; the argument is not used. A text
  // that does not convert stops SetData at that field with the conversion error.
  void GetData(int tab);
  void SetData(int tab);

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  // Leaving any of the 52 fields.
  void Edit1Exit(QLineEdit* Sender);

 protected:
  void FormCreate() override;
  void FormClose() override;

 private:
  void MakePages(const QFont& font);
  void ShowPage(QFrame* page, QPushButton* own);
  void UpdateTabStops();
};

// The item editor while it is open.
extern TForm3* Form3;

}  // namespace mirut::editors
