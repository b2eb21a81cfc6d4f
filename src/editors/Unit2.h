#pragma once

#include <array>
#include <cstdint>

#include "editors/save_editor.h"
#include "savefile/layout.h"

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
  QComboBox* ComboBox1;
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9;
  QLineEdit *Edit10, *Edit11, *Edit12, *Edit13, *Edit14;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11;
  QLabel *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label18, *Label19, *Label20, *Label21;
  QLabel* Label22;
  QFrame *Panel1, *Panel2;
  QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6;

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
  // Steps shared by GetData and SetData: the block's Offset and the panel of the tab.
  bool SelectBlock(int tab);
  // The entry the combo box shows, or -1 when its text is none of them.
  int AppearanceIndex() const;
  void ShowAppearance(std::uint32_t value);

  // The controls in the layout's binding order; nullptr stands for the combo box.
  std::array<QLineEdit*, layout::kCharacterFields.size()> characterEdits_{};
  std::array<QLineEdit*, layout::kPurseFields.size()> purseEdits_{};

  int currentTab_ = 0;  // the tab whose values the controls hold
};

// The status editor while it is open.
extern TForm2* Form2;

}  // namespace mirut::editors
