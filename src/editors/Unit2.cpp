#include "editors/Unit2.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <string_view>

#include "placement/placement.h"
#include "forms/application.h"
#include "forms/exit_watch.h"
#include "forms/fonts.h"
#include "forms/tab_control.h"
#include "savefile/field_access.h"

namespace mirut::editors {

TForm2* Form2 = nullptr;

using forms::Face;
using forms::UiFont;
using layout::Field;
using layout::FieldKind;

namespace {

constexpr const Field* FieldOf(std::string_view control) {
  for (const Field& f : layout::kCharacterFields)
    if (f.control == control) return &f;
  for (const Field& f : layout::kPurseFields)
    if (f.control == control) return &f;
  return nullptr;
}

constexpr std::int32_t MaxOf(std::string_view control) { return FieldOf(control)->max; }

// One exit handler serves several fields; they must share its maximum.
static_assert(MaxOf("Edit2") == MaxOf("Edit1") && MaxOf("Edit3") == MaxOf("Edit1") &&
              MaxOf("Edit4") == MaxOf("Edit1") && MaxOf("Edit5") == MaxOf("Edit1") &&
              MaxOf("Edit7") == MaxOf("Edit1") && MaxOf("Edit8") == MaxOf("Edit1") &&
              MaxOf("Edit9") == MaxOf("Edit1"));
static_assert(MaxOf("Edit13") == MaxOf("Edit12"));


// A label sized by its text, as the designer's labels size themselves, unless a size is given;
// even then it grows as far as its text needs where the face is wider than the designed one.
QLabel* NewLabel(QWidget* parent, const char* name, std::string_view text, QPoint at,
                 QSize size = {}, const QFont* font = nullptr) {
  auto* label = new QLabel(LayoutText(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  if (font) label->setFont(*font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(at);
  const QSize fit = label->sizeHint();
  label->resize(size.isValid() ? QSize(std::max(size.width(), fit.width()), size.height()) : fit);
  return label;
}

QLineEdit* NewNamedEdit(QWidget* parent, const char* name, const QRect& bounds, const QFont& font) {
  QLineEdit* edit = NewEdit(parent, bounds, font);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

QFrame* NewPanel(QWidget* parent, const char* name, const QRect& bounds, const QFont& font) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setFont(font);
  panel->setGeometry(bounds);
  return panel;
}

void Colour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

}  // namespace

TForm2::TForm2(QWidget* owner) : TSaveEditor(owner, QRect(29, 517, 458, 465)) {
  const QFont controls = UiFont(Face::PGothic, 15, true);
  const QFont big = UiFont(Face::PGothic, 21, true);
  const QFont slash = UiFont(Face::PGothic, 19, true);
  const QFont hint = UiFont(Face::PGothic, 13, true);
  const QSize editSize(57, 23);
  const auto& ch = layout::kCharacterFields;  // ComboBox1, Edit1 ... Edit9
  const auto& purse = layout::kPurseFields;    // Edit10 ... Edit14

  QStringList tabs;
  for (const layout::Character& c : layout::kCharacters) tabs << LayoutText(c.name);
  TabControl1 = new forms::TTabControl(this, tabs);
  TabControl1->setObjectName(QStringLiteral("TabControl1"));
  TabControl1->setFont(controls);
  TabControl1->setGeometry(16, 8, 257, 401);

  Label15 = NewLabel(TabControl1, "Label15", ch[0].label, {16, 48}, {73, 15});
  ComboBox1 = new QComboBox(TabControl1);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setFont(controls);
  for (std::string_view choice : layout::kAppearanceChoices) ComboBox1->addItem(LayoutText(choice));
  ComboBox1->setGeometry(120, 40, 97, 23);

  Label1 = NewLabel(TabControl1, "Label1", ch[1].label, {24, 88}, {33, 15});
  Edit1 = NewNamedEdit(TabControl1, "Edit1", QRect({80, 80}, editSize), controls);
  Label14 = NewLabel(TabControl1, "Label14", ch[1].unit, {144, 80}, {21, 19}, &slash);
  Edit2 = NewNamedEdit(TabControl1, "Edit2", QRect({176, 80}, editSize), controls);
  // The other rows, 40 apart: Edit3 ... Edit9 with their labels.
  QLabel** rowLabels[] = {&Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8};
  QLineEdit** rowEdits[] = {&Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9};
  for (int row = 0; row < 7; ++row) {
    const Field& f = ch[3 + row];
    const int top = 120 + 40 * row;
    const QByteArray labelName = "Label" + QByteArray::number(2 + row);
    *rowLabels[row] = NewLabel(TabControl1, labelName.constData(), f.label, {24, top + 8});
    *rowEdits[row] = NewNamedEdit(TabControl1, f.control.data(), QRect({80, top}, editSize), controls);
  }

  Button1 = new QPushButton(QStringLiteral("ファイル読み込み"), this);
  Button2 = new QPushButton(QStringLiteral("クリアー"), this);
  Button3 = new QPushButton(QStringLiteral("ファイル書き込み"), this);
  Button4 = new QPushButton(QStringLiteral("Ｈｅｌｐ"), this);
  Button5 = new QPushButton(QStringLiteral("Ａｂｏｕｔ．．．"), this);
  Button6 = new QPushButton(QStringLiteral("戻る"), this);
  QPushButton* buttons[] = {Button1, Button2, Button3, Button4, Button5, Button6};
  for (int i = 0; i < 6; ++i) {
    buttons[i]->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    buttons[i]->setFont(controls);
    buttons[i]->setGeometry(288, 16 + 40 * i, 145, 25);
    buttons[i]->setAutoDefault(false);
    buttons[i]->setDefault(false);
  }

  Panel1 = NewPanel(this, "Panel1", QRect(288, 256, 145, 153), controls);
  Label16 = NewLabel(Panel1, "Label16", purse[0].label, {8, 8}, {33, 15});
  Edit10 = NewNamedEdit(Panel1, "Edit10", QRect(8, 24, 33, 23), controls);
  Label9 = NewLabel(Panel1, "Label9", purse[0].unit, {48, 24}, {23, 21}, &big);
  Edit11 = NewNamedEdit(Panel1, "Edit11", QRect(80, 24, 33, 23), controls);
  Label10 = NewLabel(Panel1, "Label10", purse[1].unit, {120, 24}, {23, 21}, &big);
  Label11 = NewLabel(Panel1, "Label11", purse[2].label, {8, 56}, {65, 15});
  Edit12 = NewNamedEdit(Panel1, "Edit12", QRect(8, 72, 33, 23), controls);
  Label12 = NewLabel(Panel1, "Label12", purse[2].unit, {48, 72}, {}, &big);
  Edit13 = NewNamedEdit(Panel1, "Edit13", QRect(80, 72, 33, 23), controls);
  Label13 = NewLabel(Panel1, "Label13", purse[4].label, {8, 104}, {65, 15});
  Edit14 = NewNamedEdit(Panel1, "Edit14", QRect(8, 120, 105, 23), controls);
  Label17 = NewLabel(Panel1, "Label17", purse[4].unit, {120, 120}, {18, 21}, &big);

  // The hint that stands where the calendar and purse are shown with the protagonist.
  Panel2 = NewPanel(this, "Panel2", QRect(288, 256, 145, 153), hint);
  Label18 = NewLabel(Panel2, "Label18", "「主人公」", {40, 24});
  Label19 = NewLabel(Panel2, "Label19", "を選択するとここに", {16, 48});
  Label20 = NewLabel(Panel2, "Label20", "日付・行動回数・お金", {8, 72});
  Label21 = NewLabel(Panel2, "Label21", "エディット画面が", {24, 96});
  Label22 = NewLabel(Panel2, "Label22", "表示されます。", {24, 120});
  Colour(Label18, QColor(255, 0, 0));
  Colour(Label20, QColor(0, 0, 255));

  // Each field takes the name of its label, for screen readers; the second of a pair has only
  // the slash before it, and is named after the first one's label and the slash.
  const std::pair<QLabel*, QWidget*> buddies[] = {
      {Label15, ComboBox1}, {Label1, Edit1},  {Label2, Edit3},   {Label3, Edit4},   {Label4, Edit5},
      {Label5, Edit6},      {Label6, Edit7},  {Label7, Edit8},   {Label8, Edit9},   {Label9, Edit10},
      {Label10, Edit11},    {Label11, Edit12}, {Label13, Edit14},
  };
  for (const auto& [label, field] : buddies) label->setBuddy(field);
  Edit2->setAccessibleName(Label1->text() + Label14->text());
  Edit13->setAccessibleName(Label11->text() + Label12->text());

  // Bind the edits to the layout's fields by name.
  QLineEdit* const edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7,
                              Edit8, Edit9, Edit10, Edit11, Edit12, Edit13, Edit14};
  auto named = [&](std::string_view control) -> QLineEdit* {
    for (QLineEdit* e : edits)
      if (e->objectName() == LayoutText(control)) return e;
    return nullptr;
  };
  for (std::size_t i = 0; i < ch.size(); ++i)
    characterEdits_[i] = ch[i].kind == FieldKind::kChoice ? nullptr : named(ch[i].control);
  for (std::size_t i = 0; i < purse.size(); ++i) purseEdits_[i] = named(purse[i].control);

  // Inside the tab control, then the buttons, then the calendar and purse.
  QWidget* const order[] = {TabControl1->Tabs(), Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7,
                            Edit8, Edit9, ComboBox1, Button1, Button2, Button3, Button4, Button5,
                            Button6, Edit10, Edit11, Edit12, Edit13, Edit14};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  TabControl1->OnChange = [this] { TabControl1Change(); };
  void (TForm2::*const clicks[])() = {&TForm2::Button1Click, &TForm2::Button2Click, &TForm2::Button3Click,
                                      &TForm2::Button4Click, &TForm2::Button5Click, &TForm2::Button6Click};
  for (int i = 0; i < 6; ++i) {
    connect(buttons[i], &QPushButton::clicked, this, [this, click = clicks[i]] {
      forms::Guarded([this, click] { (this->*click)(); });
    });
  }
  const struct {
    QLineEdit* edit;
    void (TForm2::*handler)(QLineEdit*);
  } exits[] = {
      {Edit1, &TForm2::Edit1Exit},   {Edit2, &TForm2::Edit1Exit},   {Edit3, &TForm2::Edit1Exit},
      {Edit4, &TForm2::Edit1Exit},   {Edit5, &TForm2::Edit1Exit},   {Edit6, &TForm2::Edit6Exit},
      {Edit7, &TForm2::Edit1Exit},   {Edit8, &TForm2::Edit1Exit},   {Edit9, &TForm2::Edit1Exit},
      {Edit10, &TForm2::Edit10Exit}, {Edit11, &TForm2::Edit11Exit}, {Edit12, &TForm2::Edit12Exit},
      {Edit13, &TForm2::Edit12Exit}, {Edit14, &TForm2::Edit14Exit},
  };
  for (const auto& e : exits) {
    forms::OnExit(e.edit, [this, edit = e.edit, handler = e.handler] { (this->*handler)(edit); });
  }

  CallFormCreate();
}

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

bool TForm2::SelectBlock(int tab) {
  if (tab < 0 || tab >= static_cast<int>(layout::kCharacters.size())) return false;
  QevFileDump1.Offset = layout::kCharacters[static_cast<std::size_t>(tab)].base;
  Panel1->setVisible(tab == layout::kProtagonist);
  Panel2->setVisible(tab != layout::kProtagonist);
  return true;
}

int TForm2::AppearanceIndex() const { return ComboBox1->findText(ComboBox1->currentText(), Qt::MatchExactly); }

void TForm2::ShowAppearance(std::uint32_t value) {
  const int index = value < static_cast<std::uint32_t>(ComboBox1->count()) ? static_cast<int>(value) : -1;
  ComboBox1->setCurrentIndex(index);
  ComboBox1->setEditText(index >= 0 ? ComboBox1->itemText(index) : QString());
}

void TForm2::GetData(int tab) {
  if (!SelectBlock(tab)) return;
  for (std::size_t i = 0; i < layout::kCharacterFields.size(); ++i) {
    const Field& f = layout::kCharacterFields[i];
    const std::uint32_t value = LoadField(QevFileDump1, f.position, f.width);
    if (f.kind == FieldKind::kChoice) {
      ShowAppearance(value);
    } else {
      ShowValue(characterEdits_[i], value);
    }
  }
  for (std::size_t i = 0; i < layout::kPurseFields.size(); ++i) {
    const Field& f = layout::kPurseFields[i];
    QevFileDump1.Offset = f.base;
    ShowValue(purseEdits_[i], LoadField(QevFileDump1, f.position, f.width));
  }
}

void TForm2::SetData(int tab) {
  if (!SelectBlock(tab)) return;
  for (std::size_t i = 0; i < layout::kCharacterFields.size(); ++i) {
    const Field& f = layout::kCharacterFields[i];
    if (f.kind == FieldKind::kChoice) {
      // A flag that is none of the entries stays as the file had it: the user never touched it.
      const int index = AppearanceIndex();
      if (index >= 0) StoreField(QevFileDump1, f.position, f.width, index);
    } else {
      StoreField(QevFileDump1, f.position, f.width, ValueOf(characterEdits_[i]));
    }
  }
  for (std::size_t i = 0; i < layout::kPurseFields.size(); ++i) {
    const Field& f = layout::kPurseFields[i];
    QevFileDump1.Offset = f.base;
    StoreField(QevFileDump1, f.position, f.width, ValueOf(purseEdits_[i]));
  }
}

void TForm2::TabControl1Change() {
  try {
    SetData(currentTab_);
  } catch (...) {
    // The controls still hold the tab being left, so its tab is shown again.
    TabControl1->SetTabIndex(currentTab_);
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

void TForm2::Button2Click() { GetData(TabControl1->TabIndex()); }

void TForm2::Button3Click() {
  WriteBack([this] { SetData(TabControl1->TabIndex()); });
}

void TForm2::Button4Click() { ShowHelpTopic(); }

void TForm2::Button5Click() { ShowAbout(); }

void TForm2::Button6Click() { Close(); }

void TForm2::Edit1Exit(QLineEdit* Sender) { CheckRange(Sender, MaxOf("Edit1")); }
void TForm2::Edit6Exit(QLineEdit* Sender) { CheckRange(Sender, MaxOf("Edit6")); }
void TForm2::Edit10Exit(QLineEdit* Sender) { CheckRange(Sender, MaxOf("Edit10")); }
void TForm2::Edit11Exit(QLineEdit* Sender) { CheckRange(Sender, MaxOf("Edit11")); }
void TForm2::Edit12Exit(QLineEdit* Sender) { CheckRange(Sender, MaxOf("Edit12")); }
void TForm2::Edit14Exit(QLineEdit* Sender) { CheckRange(Sender, MaxOf("Edit14")); }

}  // namespace mirut::editors
