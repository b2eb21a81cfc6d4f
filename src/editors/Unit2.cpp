/*
 * Builds the status window from one table of rows and moves values between its fields and the save
 * image in QevFileDump1. One set of fields serves every character: currentTab_ says whose values
 * they hold, and a tab change stores them into that character's block before loading the next one.
 * The calendar and purse rows are loaded and stored with them on every tab, even while their panel
 * is hidden. The fields stay hidden until a file has been loaded.
 */
#include "editors/Unit2.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "forms/fonts.h"
#include "forms/tab_control.h"
#include "placement/placement.h"

namespace mirut::editors {

TForm2* Form2 = nullptr;

namespace {

// The window's containers of fields.
enum : int { kOnTabs, kOnPanel };

// A row's place in the window and the handler for leaving it. The handler is null only for
// ComboBox1, which is safe to leave so because FieldRows::Make hooks up edit fields and not
// choices.
struct StatusField {
  FieldDesign design;
  void (TForm2::*exit)(QLineEdit*);  // OnExit
};

// The layout's rows in the binding order: the character block's, then the calendar and purse.
constexpr StatusField kFields[] = {
    {{"ComboBox1", kOnTabs, {120, 40, 97, 23}, {15, {16, 48}, {73, 15}}}, nullptr},
    {{"Edit1", kOnTabs, {80, 80, 57, 23}, {1, {24, 88}, {33, 15}}, {14, {144, 80}, {21, 19}, 19}}, &TForm2::Edit1Exit},
    {{"Edit2", kOnTabs, {176, 80, 57, 23}, {}, {}, Naming::kPrevious}, &TForm2::Edit1Exit},
    {{"Edit3", kOnTabs, {80, 120, 57, 23}, {2, {24, 128}}}, &TForm2::Edit1Exit},
    {{"Edit4", kOnTabs, {80, 160, 57, 23}, {3, {24, 168}}}, &TForm2::Edit1Exit},
    {{"Edit5", kOnTabs, {80, 200, 57, 23}, {4, {24, 208}}}, &TForm2::Edit1Exit},
    {{"Edit6", kOnTabs, {80, 240, 57, 23}, {5, {24, 248}}}, &TForm2::Edit6Exit},
    {{"Edit7", kOnTabs, {80, 280, 57, 23}, {6, {24, 288}}}, &TForm2::Edit1Exit},
    {{"Edit8", kOnTabs, {80, 320, 57, 23}, {7, {24, 328}}}, &TForm2::Edit1Exit},
    {{"Edit9", kOnTabs, {80, 360, 57, 23}, {8, {24, 368}}}, &TForm2::Edit1Exit},
    // The month and the day are named by the text right of them, under the one label "日付".
    {{"Edit10", kOnPanel, {8, 24, 33, 23}, {16, {8, 8}, {33, 15}}, {9, {48, 24}, {23, 21}, 21}, Naming::kUnit},
     &TForm2::Edit10Exit},
    {{"Edit11", kOnPanel, {80, 24, 33, 23}, {}, {10, {120, 24}, {23, 21}, 21}, Naming::kUnit}, &TForm2::Edit11Exit},
    {{"Edit12", kOnPanel, {8, 72, 33, 23}, {11, {8, 56}, {65, 15}}, {12, {48, 72}, {}, 21}}, &TForm2::Edit12Exit},
    {{"Edit13", kOnPanel, {80, 72, 33, 23}, {}, {}, Naming::kPrevious}, &TForm2::Edit12Exit},
    {{"Edit14", kOnPanel, {8, 120, 105, 23}, {13, {8, 104}, {65, 15}}, {17, {120, 120}, {18, 21}, 21}},
     &TForm2::Edit14Exit},
};

// Keeps the table's order, since the FieldRows constructor compares each design with the binder's
// row at the same index and throws std::logic_error on a mismatch.
std::vector<FieldDesign> Designs() {
  std::vector<FieldDesign> designs;
  for (const StatusField& f : kFields) designs.push_back(f.design);
  return designs;
}

// The row number that Make passes indexes kFields directly, as designs, binder rows and table
// share one order. The form is captured as a plain pointer, so it must outlive the fields.
FieldRows::ExitHandler ExitsOf(TForm2* form) {
  return [form](std::size_t row, QLineEdit* field) {
    const StatusField& f = kFields[row];
    (form->*f.exit)(field);
  };
}

// Both panels get the same rectangle, so SelectBlock shows one and hides the other.
QFrame* NewPanel(QWidget* parent, const char* name, const QFont& font) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setFont(font);
  panel->setGeometry(288, 256, 145, 153);
  return panel;
}

void Colour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

}  // namespace

// The base class builds fields_ first, so the header's references such as Edit1 can bind to its
// slots. Those slots are null until Make has run for their container, hence tab control and panels
// come before the tab order.
TForm2::TForm2(QWidget* owner)
    : TSaveEditor(owner, QRect(29, 517, 458, 465), FieldBinder({layout::kCharacterFields, layout::kPurseFields}),
                  Designs()) {
  const QFont controls = ControlsFont();
  MakeTabControl(controls);
  fields_.Make(kOnTabs, TabControl1, controls, ExitsOf(this));
  MakeButtons(kFileButtons<TForm2>, {288, 16}, controls);
  MakePanels(controls);

  // Inside the tab control, then the buttons, then the calendar and purse.
  ChainTabOrder({TabControl1->Tabs(), Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, ComboBox1,
                 Button1, Button2, Button3, Button4, Button5, Button6, Edit10, Edit11, Edit12, Edit13, Edit14});
  TabControl1->OnChange = [this] { TabControl1Change(); };

  // Comes last because FormCreate hides and disables controls that must already exist.
  CallFormCreate();
}

// Tabs follow the order of kCharacters, which lets SelectBlock use a tab's index as the index of
// its character.
void TForm2::MakeTabControl(const QFont& font) {
  QStringList tabs;
  for (const layout::Character& c : layout::kCharacters) tabs << LayoutText(c.name);
  TabControl1 = new forms::TTabControl(this, tabs);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setFont(font);
  TabControl1->setGeometry(16, 8, 257, 401);
}

// The calendar and purse, and the hint that stands in their place on the other tabs.
void TForm2::MakePanels(const QFont& font) {
  Panel1 = NewPanel(this, "Panel1", font);
  fields_.Make(kOnPanel, Panel1, font, ExitsOf(this));

  Panel2 = NewPanel(this, "Panel2", forms::UiFont(forms::Face::PGothic, 13, true));
  Label18 = NewLabel(Panel2, 18, QStringLiteral("「主人公」"), {40, 24});
  Label19 = NewLabel(Panel2, 19, QStringLiteral("を選択するとここに"), {16, 48});
  Label20 = NewLabel(Panel2, 20, QStringLiteral("日付・行動回数・お金"), {8, 72});
  Label21 = NewLabel(Panel2, 21, QStringLiteral("エディット画面が"), {24, 96});
  Label22 = NewLabel(Panel2, 22, QStringLiteral("表示されます。"), {24, 120});
  Colour(Label18, QColor(255, 0, 0));
  Colour(Label20, QColor(0, 0, 255));
}

// Before a file is loaded there is nothing to reload or store, so Button2 and Button3 stay
// disabled until Button1Click succeeds.
void TForm2::FormCreate() {
  placement::RestorePlacement(*this, placement::kUnit2Key);
  TabControl1->hide();
  Panel1->hide();
  Panel2->hide();
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  TabControl1->SetTabIndex(0);
  currentTab_ = 0;
}

void TForm2::FormClose() { placement::SavePlacement(*this, placement::kUnit2Key); }

// An index outside the table, such as -1, gives nullopt and leaves the panels as they were; the
// callers then do nothing.
std::optional<std::int32_t> TForm2::SelectBlock(int tab) {
  if (tab < 0 || tab >= static_cast<int>(layout::kCharacters.size())) return std::nullopt;
  Panel1->setVisible(tab == layout::kProtagonist);
  Panel2->setVisible(tab != layout::kProtagonist);
  return layout::kCharacters[static_cast<std::size_t>(tab)].base;
}

void TForm2::GetData(int tab) {
  if (const auto block = SelectBlock(tab)) fields_.Load(QevFileDump1, *block);
}

// Storing switches the panels too. On a change from tab 0 to tab 2, SetData(0) shows Panel1 and
// the GetData(2) after it puts Panel2 in its place.
void TForm2::SetData(int tab) {
  if (const auto block = SelectBlock(tab)) fields_.Store(QevFileDump1, *block);
}

// The tab control already reports the new tab here, while currentTab_ still names the old one.
// Going from 0 to 2 stores into block 0, sets currentTab_ to 2 and loads block 2; currentTab_ must
// not move before the store, or the old values would land in the new character's block.
void TForm2::TabControl1Change() {
  try {
    SetData(currentTab_);
  } catch (...) {
    // The controls still hold the tab being left, so its tab is shown again.
    TabControl1->SetTabIndex(currentTab_);
    // Skips the load below, so the text that failed to convert stays in its field to be corrected.
    throw;
  }
  currentTab_ = TabControl1->TabIndex();
  GetData(currentTab_);
}

void TForm2::Button1Click() {
  if (!LoadChosenFile()) return;
  TabControl1->show();
  Button2->setEnabled(true);
  Button3->setEnabled(true);
  GetData(TabControl1->TabIndex());
}

// Drops typing in the fields that has not been stored. Values that an earlier tab change put into
// the image are kept.
void TForm2::Button2Click() { GetData(TabControl1->TabIndex()); }

void TForm2::Button3Click() {
  // Storing the shown tab is enough, because the other tabs' values went into the image when they
  // were left.
  WriteBack([this] { SetData(TabControl1->TabIndex()); });
}

void TForm2::Button4Click() { ShowHelpTopic(); }

void TForm2::Button5Click() { ShowAbout(); }

void TForm2::Button6Click() { Close(); }

// Each field is checked against its own row's maximum.
void TForm2::Edit1Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }
void TForm2::Edit6Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }
void TForm2::Edit10Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }
void TForm2::Edit11Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }
void TForm2::Edit12Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }
void TForm2::Edit14Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }

}  // namespace mirut::editors
