/*
 * Makes the widgets for a binder's rows and passes values between the two. The binder's rows,
 * design_ and shown_ run parallel, so one row index serves all three. Load, Store and CheckLeft
 * hand this object to the binder as its FieldView, through which it reaches the widgets by row.
 * Make must have run for every container before that, since the view methods use the widget
 * pointers unchecked.
 */
#include "editors/field_rows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "forms/application.h"
#include "forms/exit_watch.h"
#include "forms/fonts.h"
#include "forms/ui_seam.h"

namespace mirut::editors {


namespace {

// An edit field as the editors design them: one line, initially "0".
QLineEdit* NewEdit(QWidget* parent, std::string_view name, const QRect& bounds, const QFont& font) {
  auto* edit = new QLineEdit(QStringLiteral("0"), parent);
  // A drop on a field goes to the window, which loads a dropped save; a dropped text is not taken.
  edit->setAcceptDrops(false);
  edit->setFont(font);
  edit->setGeometry(bounds);
  edit->setObjectName(LayoutText(name));
  return edit;
}

// A drop-down list with an editable text, holding the appearance flag's entries.
QComboBox* NewChoice(QWidget* parent, std::string_view name, const QRect& bounds, const QFont& font) {
  auto* box = new QComboBox(parent);
  box->setObjectName(LayoutText(name));
  // Must precede the lineEdit() call below, which returns null for a box that is not editable.
  box->setEditable(true);
  // Otherwise pressing Enter on a typed text would add it to the list, and Choice could return an
  // index beyond the appearance table.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setAcceptDrops(false);  // as the edit fields'
  box->setAcceptDrops(false);
  box->setFont(font);
  for (std::string_view choice : layout::kAppearanceChoices) box->addItem(LayoutText(choice));
  box->setGeometry(bounds);
  return box;
}

QLabel* NewRowLabel(QWidget* parent, const LabelDesign& design, std::string_view text) {
  return NewLabel(parent, design.number, LayoutText(text), design.at, design.size, design.fontHeight);
}

}  // namespace

QLabel* NewLabel(QWidget* parent, int number, const QString& text, QPoint at, QSize size, int fontHeight) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("Label%1").arg(number));
  // The font is set before anything is measured, as the size below depends on it.
  if (fontHeight > 0) label->setFont(forms::UiFont(forms::Face::PGothic, fontHeight, true));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->move(at);
  // A bold glyph's ink may reach a pixel past the text's advance, and must not be cut off.
  const QSize hint = label->sizeHint();
  // QRect::right() is the last column inside the rectangle: one that starts at 0 and is 34 wide
  // gives 33, so 1 is added to get the width.
  const int fit = std::max(hint.width(), label->fontMetrics().boundingRect(text).right() + 1);
  // A designed width is a minimum and a designed height is fixed: 33 by 15 with a text needing 40
  // becomes 40 by 15.
  label->resize(size.isValid() ? QSize(std::max(size.width(), fit), size.height()) : QSize(fit, hint.height()));
  return label;
}

// shown_ is sized from the member binder_, as the parameter has been moved from by then; this
// relies on binder_ being declared first. The checks guarantee that the label, unit or preceding
// field which Name will use exists.
FieldRows::FieldRows(FieldBinder binder, std::vector<FieldDesign> design)
    : binder_(std::move(binder)), design_(std::move(design)), shown_(binder_.size()) {
  bool sound = design_.size() == binder_.size();
  for (std::size_t row = 0; sound && row < design_.size(); ++row) {
    const FieldDesign& d = design_[row];
    sound = d.control == binder_.Row(row).control &&
            (d.naming != Naming::kLabel || d.label.number != 0) && (d.naming != Naming::kUnit || d.unit.number != 0) &&
            (d.naming != Naming::kPrevious || (row > 0 && design_[row - 1].container == d.container));
  }
  if (!sound) throw std::logic_error("the design does not follow the binder's rows");
}

// Fills the slots of one container's rows and leaves the others null until their own call.
void FieldRows::Make(int container, QWidget* parent, const QFont& font, const ExitHandler& onExit) {
  for (std::size_t row = 0; row < shown_.size(); ++row) {
    const FieldDesign& d = design_[row];
    if (d.container != container) continue;
    const layout::Field& f = binder_.Row(row);
    Shown& s = shown_[row];
    if (d.label.number != 0) s.label = NewRowLabel(parent, d.label, f.label);
    if (f.kind == layout::FieldKind::kChoice) {
      s.choice = NewChoice(parent, f.control, d.bounds, font);
    } else {
      QLineEdit* edit = s.edit = NewEdit(parent, f.control, d.bounds, font);
      // The handler is captured by value, because onExit is a reference that may end with this
      // call while the field lives on.
      forms::OnExit(edit, [onExit, row, edit] { onExit(row, edit); });
    }
    if (d.unit.number != 0) s.unit = NewRowLabel(parent, d.unit, f.unit);
    // Needs the field and both labels of the row, so it comes after them.
    Name(row);
  }
}

// A label has only one buddy, so the second field of a pair gets its name as text instead. In the
// status editor Edit2 takes the text of Label1 followed by that of Label14, both from Edit1's row.
void FieldRows::Name(std::size_t row) {
  const Shown& s = shown_[row];
  QWidget* field = s.edit ? static_cast<QWidget*>(s.edit) : s.choice;
  switch (design_[row].naming) {
    case Naming::kLabel: s.label->setBuddy(field); break;
    case Naming::kUnit: s.unit->setBuddy(field); break;
    case Naming::kPrevious: {
      const Shown& first = shown_[row - 1];
      field->setAccessibleName((first.label ? first.label->text() : QString()) +
                               (first.unit ? first.unit->text() : QString()));
      break;
    }
  }
}

void FieldRows::Load(TQevFileDump& image, std::int32_t block) { binder_.Load(image, block, *this); }

void FieldRows::Store(TQevFileDump& image, std::int32_t block) const { binder_.Store(image, block, *this); }

// Finds the row by the widget itself, so one handler can serve many fields. A field that belongs
// to no row is ignored, and an accepted value leaves the text untouched.
void FieldRows::CheckLeft(QLineEdit* field) const {
  const auto at = std::find_if(shown_.begin(), shown_.end(), [field](const Shown& s) { return s.edit == field; });
  if (at == shown_.end()) return;
  const RangeCheck check = binder_.Check(static_cast<std::size_t>(at - shown_.begin()), *this);
  if (check.accepted) return;
  forms::Application->Tell(QString::fromStdString(check.message), QString::fromStdString(check.caption),
                           forms::MsgIcon::Information);
  field->setText(QString::fromStdString(check.fieldText));
}

// Joins prefix and number, so "Edit" and 3 look up the row of control "Edit3".
std::size_t FieldRows::Named(std::string_view prefix, int number) const {
  const std::size_t row = binder_.Find(std::string(prefix) + std::to_string(number));
  if (row == FieldBinder::npos) throw std::logic_error("no row is bound to " + std::string(prefix) + std::to_string(number));
  return row;
}

// Returns the slot and not a copy of its pointer, so a reference bound before Make sees the widget
// afterwards.
QLineEdit* const& FieldRows::Edit(int number) const { return shown_[Named("Edit", number)].edit; }

QComboBox* const& FieldRows::ComboBox(int number) const { return shown_[Named("ComboBox", number)].choice; }

// Row labels and unit texts share one numbering, so both are searched. Only the design is
// consulted, which makes this work before the labels exist.
QLabel* const& FieldRows::Label(int number) const {
  for (std::size_t row = 0; row < design_.size(); ++row) {
    if (design_[row].label.number == number) return shown_[row].label;
    if (design_[row].unit.number == number) return shown_[row].unit;
  }
  throw std::logic_error("no row shows Label" + std::to_string(number));
}

// For edit rows only; a choice row's edit is null.
std::string FieldRows::Text(std::size_t row) const { return shown_[row].edit->text().toStdString(); }

void FieldRows::ShowText(std::size_t row, const std::string& text) {
  QLineEdit* edit = shown_[row].edit;
  edit->setText(QString::fromStdString(text));
  // A number wider than its field shows from its first digit, not scrolled to its end.
  edit->setCursorPosition(0);
}

// Looks up the text in the box and not its current index, since the user may have typed over the
// entry. A text that equals no entry gives -1.
int FieldRows::Choice(std::size_t row) const {
  const QComboBox* box = shown_[row].choice;
  return box->findText(box->currentText(), Qt::MatchExactly);
}

// A negative index selects no entry and empties the text.
void FieldRows::ShowChoice(std::size_t row, int index) {
  QComboBox* box = shown_[row].choice;
  box->setCurrentIndex(index);
  box->setEditText(index >= 0 ? box->itemText(index) : QString());
}

}  // namespace mirut::editors
