#include "editors/Unit3.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <span>

#include "forms/controls.h"
#include "placement/placement.h"

namespace mirut::editors {

TForm3* Form3 = nullptr;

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

struct PageDesign {
  QFrame* TForm3::*page;
  QGroupBox* TForm3::*box;
  std::string_view caption;
  std::span<const layout::Field> fields;
  Grid grid;
};

constexpr std::span<const layout::Field> ItemGroup(std::size_t group) {
  return std::span<const layout::Field>(layout::kItems).subspan(group * layout::kItemsPerGroup, layout::kItemsPerGroup);
}

// In the order of the fields' numbers: the jewels, then the items.
constexpr PageDesign kPages[] = {
    {&TForm3::TabControl1, &TForm3::GroupBox1, "ＪＥＷＥＬ", layout::kJewels, kJewelGrid},
    {&TForm3::TabControl2, &TForm3::GroupBox2, layout::kItemGroups[0], ItemGroup(0), kItemGrid},
    {&TForm3::TabControl3, &TForm3::GroupBox3, layout::kItemGroups[1], ItemGroup(1), kItemGrid},
    {&TForm3::TabControl4, &TForm3::GroupBox4, layout::kItemGroups[2], ItemGroup(2), kItemGrid},
};

// Each page's rows on its grid; LabelN names EditN.
std::vector<FieldDesign> Designs() {
  std::vector<FieldDesign> designs;
  for (int page = 0; page < static_cast<int>(std::size(kPages)); ++page) {
    const PageDesign& p = kPages[page];
    for (std::size_t i = 0; i < p.fields.size(); ++i) {
      const auto column = static_cast<std::size_t>(static_cast<int>(i) / p.grid.rows);
      const int top = static_cast<int>(i) % p.grid.rows * p.grid.step;
      const int number = static_cast<int>(designs.size()) + 1;
      designs.push_back({p.fields[i].control, page, QRect(QPoint(p.grid.editLeft[column], p.grid.editTop + top), kEditSize),
                         {number, {p.grid.labelLeft[column], p.grid.labelTop + top}}});
    }
  }
  return designs;
}

// Below the file buttons, one for each page.
constexpr ButtonDesign<TForm3> kPageButtons[] = {
    {&TForm3::Button7, kPages[0].caption, &TForm3::Button7Click},
    {&TForm3::Button8, kPages[1].caption, &TForm3::Button8Click},
    {&TForm3::Button9, kPages[2].caption, &TForm3::Button9Click},
    {&TForm3::Button10, kPages[3].caption, &TForm3::Button10Click},
};

}  // namespace

TForm3::TForm3(QWidget* owner)
    : TSaveEditor(owner, QRect(518, 498, 740, 457), FieldBinder({layout::kJewels, layout::kItems}), Designs()) {
  const QFont controls = ControlsFont();
  MakePages(controls);
  MakeButtons(kFileButtons<TForm3>, {568, 16}, controls);
  MakeButtons(kPageButtons, {568, 256}, controls, 7);

  // Through a page's fields in number order, then the buttons.
  std::vector<QWidget*> order;
  for (std::size_t row = 0; row < fields_.size(); ++row) order.push_back(fields_.EditAt(row));
  order.insert(order.end(), {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9, Button10});
  ChainTabOrder(order);

  CallFormCreate();
}

void TForm3::MakePages(const QFont& font) {
  for (int number = 1; const PageDesign& design : kPages) {
    auto* page = new QFrame(this);
    page->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    page->setAutoFillBackground(true);  // a page on top hides the one beneath it
    page->setFont(font);
    page->setGeometry(kPageBounds);
    auto* box = forms::NewGroupBox(LayoutText(design.caption), page);
    box->setGeometry(kGroupBounds);
    page->setObjectName(QStringLiteral("TabControl%1").arg(number));
    box->setObjectName(QStringLiteral("GroupBox%1").arg(number));
    this->*design.page = page;
    this->*design.box = box;
    fields_.Make(number - 1, box, font, [this](std::size_t, QLineEdit* field) { Edit1Exit(field); });
    ++number;
  }
  // ＩＴＥＭ１ at the bottom, then ＩＴＥＭ２ and ＩＴＥＭ３: the jewel page covers any page shown with it.
  for (QFrame* page : {TabControl2, TabControl3, TabControl4, TabControl1}) page->raise();
}

void TForm3::FormCreate() {
  placement::RestorePlacement(*this, placement::kUnit3Key);
  for (QFrame* page : {TabControl1, TabControl2, TabControl3, TabControl4}) page->hide();
  for (QPushButton* b : {Button2, Button3, Button7, Button8, Button9, Button10}) b->setEnabled(false);
}

void TForm3::FormClose() { placement::SavePlacement(*this, placement::kUnit3Key); }

void TForm3::GetData(int /*tab*/) { fields_.Load(QevFileDump1); }

void TForm3::SetData(int /*tab*/) { fields_.Store(QevFileDump1); }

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
  for (std::size_t row = 0; row < fields_.size(); ++row) {
    QLineEdit* edit = fields_.EditAt(row);
    const QWidget* page = edit->parentWidget()->parentWidget();
    const bool covered = !page->isHidden() && page != top;
    edit->setFocusPolicy(covered ? Qt::ClickFocus : Qt::StrongFocus);
  }
}

void TForm3::Button7Click() { ShowPage(TabControl1, Button7); }

void TForm3::Button8Click() { ShowPage(TabControl2, Button8); }

void TForm3::Button9Click() { ShowPage(TabControl3, Button9); }

void TForm3::Button10Click() { ShowPage(TabControl4, Button10); }

void TForm3::Edit1Exit(QLineEdit* Sender) { fields_.CheckLeft(Sender); }

}  // namespace mirut::editors
