#include "editors/Unit3.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <span>

#include "placement/placement.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "forms/exit_watch.h"
#include "forms/fonts.h"
#include "savefile/field_access.h"
#include "savefile/layout.h"

namespace mirut::editors {

TForm3* Form3 = nullptr;

using forms::Face;
using forms::UiFont;

namespace {

// Where a page puts its labels and edits inside its group box, column after column.
struct Grid {
  int rows;
  std::array<int, 2> labelLeft;
  std::array<int, 2> editLeft;
  int labelTop;
  int editTop;
  int step;
};
constexpr Grid kJewelGrid{8, {32, 256}, {136, 352}, 48, 40, 40};
constexpr Grid kItemGrid{6, {16, 256}, {16, 256}, 24, 40, 56};

constexpr QRect kPageBounds(16, 8, 537, 393);
constexpr QRect kGroupBounds(16, 16, 505, 361);
constexpr QSize kEditSize(49, 23);
constexpr int kButtonLeft = 568;
constexpr int kButtonTop = 16;
constexpr int kButtonStep = 40;
constexpr QSize kButtonSize(145, 25);

// The fields in the order the edits are numbered: the jewels, then the items.
std::array<const layout::Field*, layout::kJewels.size() + layout::kItems.size()> BoundFields() {
  std::array<const layout::Field*, layout::kJewels.size() + layout::kItems.size()> fields{};
  std::size_t n = 0;
  for (const layout::Field& f : layout::kJewels) fields[n++] = &f;
  for (const layout::Field& f : layout::kItems) fields[n++] = &f;
  return fields;
}

using LabelMember = QLabel* TForm3::*;
using EditMember = QLineEdit* TForm3::*;

constexpr LabelMember kLabels[] = {
    &TForm3::Label1,  &TForm3::Label2,  &TForm3::Label3,  &TForm3::Label4,  &TForm3::Label5,
    &TForm3::Label6,  &TForm3::Label7,  &TForm3::Label8,  &TForm3::Label9,  &TForm3::Label10,
    &TForm3::Label11, &TForm3::Label12, &TForm3::Label13, &TForm3::Label14, &TForm3::Label15,
    &TForm3::Label16, &TForm3::Label17, &TForm3::Label18, &TForm3::Label19, &TForm3::Label20,
    &TForm3::Label21, &TForm3::Label22, &TForm3::Label23, &TForm3::Label24, &TForm3::Label25,
    &TForm3::Label26, &TForm3::Label27, &TForm3::Label28, &TForm3::Label29, &TForm3::Label30,
    &TForm3::Label31, &TForm3::Label32, &TForm3::Label33, &TForm3::Label34, &TForm3::Label35,
    &TForm3::Label36, &TForm3::Label37, &TForm3::Label38, &TForm3::Label39, &TForm3::Label40,
    &TForm3::Label41, &TForm3::Label42, &TForm3::Label43, &TForm3::Label44, &TForm3::Label45,
    &TForm3::Label46, &TForm3::Label47, &TForm3::Label48, &TForm3::Label49, &TForm3::Label50,
    &TForm3::Label51, &TForm3::Label52,
};
constexpr EditMember kEdits[] = {
    &TForm3::Edit1,  &TForm3::Edit2,  &TForm3::Edit3,  &TForm3::Edit4,  &TForm3::Edit5,
    &TForm3::Edit6,  &TForm3::Edit7,  &TForm3::Edit8,  &TForm3::Edit9,  &TForm3::Edit10,
    &TForm3::Edit11, &TForm3::Edit12, &TForm3::Edit13, &TForm3::Edit14, &TForm3::Edit15,
    &TForm3::Edit16, &TForm3::Edit17, &TForm3::Edit18, &TForm3::Edit19, &TForm3::Edit20,
    &TForm3::Edit21, &TForm3::Edit22, &TForm3::Edit23, &TForm3::Edit24, &TForm3::Edit25,
    &TForm3::Edit26, &TForm3::Edit27, &TForm3::Edit28, &TForm3::Edit29, &TForm3::Edit30,
    &TForm3::Edit31, &TForm3::Edit32, &TForm3::Edit33, &TForm3::Edit34, &TForm3::Edit35,
    &TForm3::Edit36, &TForm3::Edit37, &TForm3::Edit38, &TForm3::Edit39, &TForm3::Edit40,
    &TForm3::Edit41, &TForm3::Edit42, &TForm3::Edit43, &TForm3::Edit44, &TForm3::Edit45,
    &TForm3::Edit46, &TForm3::Edit47, &TForm3::Edit48, &TForm3::Edit49, &TForm3::Edit50,
    &TForm3::Edit51, &TForm3::Edit52,
};
static_assert(std::size(kLabels) == layout::kJewels.size() + layout::kItems.size());
static_assert(std::size(kEdits) == std::size(kLabels));

}  // namespace

TForm3::TForm3(QWidget* owner)
    : TSaveEditor(owner, QRect(518, 498, 740, 457)) {
  const QFont controls = UiFont(Face::PGothic, 15, true);

  struct PageDesign {
    QFrame* TForm3::*page;
    QGroupBox* TForm3::*box;
    QString caption;
    std::span<const layout::Field> fields;
    const Grid& grid;
  };
  const std::span<const layout::Field> items(layout::kItems);
  const std::size_t group = layout::kItemsPerGroup;
  const PageDesign pages[] = {
      {&TForm3::TabControl1, &TForm3::GroupBox1, QStringLiteral("ＪＥＷＥＬ"), layout::kJewels, kJewelGrid},
      {&TForm3::TabControl2, &TForm3::GroupBox2, LayoutText(layout::kItemGroups[0]), items.subspan(0, group), kItemGrid},
      {&TForm3::TabControl3, &TForm3::GroupBox3, LayoutText(layout::kItemGroups[1]), items.subspan(group, group),
       kItemGrid},
      {&TForm3::TabControl4, &TForm3::GroupBox4, LayoutText(layout::kItemGroups[2]), items.subspan(2 * group, group),
       kItemGrid},
  };

  std::size_t n = 0;
  for (const PageDesign& design : pages) {
    auto* page = new QFrame(this);
    page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    page->setAutoFillBackground(true);  // a page on top hides the one beneath it
    page->setFont(controls);
    page->setGeometry(kPageBounds);
    auto* box = forms::NewGroupBox(design.caption, page);
    box->setGeometry(kGroupBounds);
    const int number = static_cast<int>(&design - pages) + 1;
    page->setObjectName(QStringLiteral("TabControl%1").arg(number));
    box->setObjectName(QStringLiteral("GroupBox%1").arg(number));
    this->*design.page = page;
    this->*design.box = box;

    for (std::size_t i = 0; i < design.fields.size(); ++i, ++n) {
      const layout::Field& field = design.fields[i];
      const int column = static_cast<int>(i) / design.grid.rows;
      const int row = static_cast<int>(i) % design.grid.rows;

      auto* label = new QLabel(LayoutText(field.label), box);
      label->setObjectName(QStringLiteral("Label%1").arg(n + 1));
      label->move(design.grid.labelLeft[column], design.grid.labelTop + row * design.grid.step);
      // The designer's labels size themselves to their text; a bold glyph's ink may reach a
      // pixel past the text's advance, and must not be cut off.
      label->adjustSize();
      label->resize(std::max(label->width(), label->fontMetrics().boundingRect(label->text()).right() + 1),
                    label->height());
      label->lower();  // beneath the fields, as the designer's labels are

      QLineEdit* edit = NewEdit(
          box, QRect(QPoint(design.grid.editLeft[column], design.grid.editTop + row * design.grid.step), kEditSize),
          controls);
      edit->setObjectName(LayoutText(field.control));
      label->setBuddy(edit);  // the field's name, for screen readers
      forms::OnExit(edit, [this, edit] { Edit1Exit(edit); });

      edits_[n] = edit;
      this->*kLabels[n] = label;
      this->*kEdits[n] = edit;
    }
  }

  // ＩＴＥＭ１ at the bottom, then ＩＴＥＭ２ and ＩＴＥＭ３: the jewel page covers any page shown with it.
  for (QFrame* page : {TabControl2, TabControl3, TabControl4, TabControl1}) page->raise();

  const QString captions[] = {
      QStringLiteral("ファイル読み込み"), QStringLiteral("クリアー"), QStringLiteral("ファイル書き込み"),
      QStringLiteral("Ｈｅｌｐ"),        QStringLiteral("Ａｂｏｕｔ．．．"), QStringLiteral("戻る"),
      QStringLiteral("ＪＥＷＥＬ"),      LayoutText(layout::kItemGroups[0]), LayoutText(layout::kItemGroups[1]),
      LayoutText(layout::kItemGroups[2]),
  };
  QPushButton** buttons[] = {&Button1, &Button2, &Button3, &Button4, &Button5,
                             &Button6, &Button7, &Button8, &Button9, &Button10};
  void (TForm3::*const clicks[])() = {
      &TForm3::Button1Click, &TForm3::Button2Click, &TForm3::Button3Click, &TForm3::Button4Click,
      &TForm3::Button5Click, &TForm3::Button6Click, &TForm3::Button7Click, &TForm3::Button8Click,
      &TForm3::Button9Click, &TForm3::Button10Click,
  };
  for (int i = 0; i < 10; ++i) {
    auto* b = new QPushButton(captions[i], this);
    b->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    b->setFont(controls);
    b->setGeometry(QRect(QPoint(kButtonLeft, kButtonTop + i * kButtonStep), kButtonSize));
    b->setAutoDefault(false);
    b->setDefault(false);
    // A click takes the focus first, so the field being left is checked before the click acts.
    b->setFocusPolicy(Qt::StrongFocus);
    const auto click = clicks[i];
    forms::Handle(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
    *buttons[i] = b;
  }

  // Through a page's fields in number order, then the buttons.
  QWidget* previous = nullptr;
  for (QLineEdit* edit : edits_) {
    if (previous) setTabOrder(previous, edit);
    previous = edit;
  }
  for (QPushButton** b : buttons) {
    setTabOrder(previous, *b);
    previous = *b;
  }

  CallFormCreate();
}

void TForm3::FormCreate() {
  placement::RestorePlacement(*this, placement::kUnit3Key);
  for (QFrame* page : {TabControl1, TabControl2, TabControl3, TabControl4}) page->hide();
  for (QPushButton* b : {Button2, Button3, Button7, Button8, Button9, Button10}) b->setEnabled(false);
}

void TForm3::FormClose() { placement::SavePlacement(*this, placement::kUnit3Key); }

void TForm3::GetData(int /*tab*/) {
  const auto fields = BoundFields();
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const layout::Field& f = *fields[n];
    QevFileDump1.Offset = f.base;
    ShowValue(edits_[n], LoadField(QevFileDump1, f.position, f.width));
  }
}

void TForm3::SetData(int /*tab*/) {
  const auto fields = BoundFields();
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const layout::Field& f = *fields[n];
    QevFileDump1.Offset = f.base;
    StoreField(QevFileDump1, f.position, f.width, ValueOf(edits_[n]));
  }
}

void TForm3::Button1Click() {
  if (!LoadChosenFile()) return;
  TabControl1->show();
  UpdateTabStops();
  for (QPushButton* b : {Button2, Button3, Button8, Button9, Button10}) b->setEnabled(true);
  GetData(0);
}

// Reloads the fields only: an undo request after it would bring back typing the user has just
// thrown away wherever the reload left the text as it was.
void TForm3::Button2Click() { GetData(0); }

void TForm3::Button3Click() {
  WriteBack([this] { SetData(0); });
}

void TForm3::Button4Click() { ShowHelpTopic(); }

void TForm3::Button5Click() { ShowAbout(); }

void TForm3::Button6Click() { Close(); }

void TForm3::ShowPage(QFrame* page, QPushButton* own) {
  QPushButton* const pageButtons[] = {Button7, Button8, Button9, Button10};
  for (QFrame* p : {TabControl1, TabControl2, TabControl3, TabControl4}) p->setVisible(p == page);
  for (QPushButton* b : pageButtons) {
    if (b != own) b->setEnabled(true);
  }
  // Disabling the focused button would make Qt hand the focus on to the next control, perhaps
  // a field the user never entered, whose leaving would then check a value read from the file.
  // The next page button takes it instead, where the person sees it and can go on from.
  if (own->hasFocus()) {
    const auto at = std::find(std::begin(pageButtons), std::end(pageButtons), own) - std::begin(pageButtons);
    pageButtons[(at + 1) % std::size(pageButtons)]->setFocus(Qt::OtherFocusReason);
  }
  own->setEnabled(false);
  UpdateTabStops();
}

// The Tab key walks only the fields of the page on top: a page that the jewel page covers
// keeps its fields out of reach of the keyboard, as they are out of reach of the mouse.
void TForm3::UpdateTabStops() {
  QFrame* top = nullptr;
  for (QFrame* p : {TabControl2, TabControl3, TabControl4, TabControl1}) {  // bottom to top
    if (!p->isHidden()) top = p;
  }
  for (QLineEdit* edit : edits_) {
    const QWidget* page = edit->parentWidget()->parentWidget();
    const bool covered = !page->isHidden() && page != top;
    edit->setFocusPolicy(covered ? Qt::ClickFocus : Qt::StrongFocus);
  }
}

void TForm3::Button7Click() { ShowPage(TabControl1, Button7); }

void TForm3::Button8Click() { ShowPage(TabControl2, Button8); }

void TForm3::Button9Click() { ShowPage(TabControl3, Button9); }

void TForm3::Button10Click() { ShowPage(TabControl4, Button10); }

void TForm3::Edit1Exit(QLineEdit* Sender) {
  const auto fields = BoundFields();
  for (std::size_t n = 0; n < fields.size(); ++n) {
    if (edits_[n] == Sender) CheckRange(Sender, fields[n]->max);
  }
}

}  // namespace mirut::editors
