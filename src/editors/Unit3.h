#pragma once

#include <array>

#include "editors/save_editor.h"

class QFrame;
class QGroupBox;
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
  // LabelN names EditN. Edit1 ... Edit16 are the jewels, Edit17 ... Edit52 the items.
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
  QLabel *Label10, *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label18;
  QLabel *Label19, *Label20, *Label21, *Label22, *Label23, *Label24, *Label25, *Label26, *Label27;
  QLabel *Label28, *Label29, *Label30, *Label31, *Label32, *Label33, *Label34, *Label35, *Label36;
  QLabel *Label37, *Label38, *Label39, *Label40, *Label41, *Label42, *Label43, *Label44, *Label45;
  QLabel *Label46, *Label47, *Label48, *Label49, *Label50, *Label51, *Label52;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
  QLineEdit *Edit10, *Edit11, *Edit12, *Edit13, *Edit14, *Edit15, *Edit16, *Edit17, *Edit18;
  QLineEdit *Edit19, *Edit20, *Edit21, *Edit22, *Edit23, *Edit24, *Edit25, *Edit26, *Edit27;
  QLineEdit *Edit28, *Edit29, *Edit30, *Edit31, *Edit32, *Edit33, *Edit34, *Edit35, *Edit36;
  QLineEdit *Edit37, *Edit38, *Edit39, *Edit40, *Edit41, *Edit42, *Edit43, *Edit44, *Edit45;
  QLineEdit *Edit46, *Edit47, *Edit48, *Edit49, *Edit50, *Edit51, *Edit52;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
  QPushButton *Button6, *Button7, *Button8, *Button9, *Button10;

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
  static constexpr int kFieldCount = 52;

  void ShowPage(QFrame* page, QPushButton* own);
  void UpdateTabStops();

  std::array<QLineEdit*, kFieldCount> edits_{};  // EditN at N - 1
};

// The item editor while it is open.
extern TForm3* Form3;

}  // namespace mirut::editors
