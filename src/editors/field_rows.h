#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "savefile/field_binder.h"

class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QWidget;

namespace mirut::editors {

// A text of the layout table (UTF-8 in the source on every platform, unlike the core's strings).
inline QString LayoutText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A label beside a row's field.
struct LabelDesign {
  int number = 0;      // N of its name LabelN; 0: the row has no such label
  QPoint at = {};
  QSize size = {};     // invalid: as large as its text
  int fontHeight = 0;  // a face of its own this many pixels high; 0: its parent's
};

// The text a screen reader gives as the field's name.
enum class Naming {
  kLabel,     // its label's
  kUnit,      // the text right of it
  kPrevious,  // the second of a pair: the label and the text right of the field before it
};

// How a window shows one row of its binder.
struct FieldDesign {
  std::string_view control;  // the row's control, as the layout table names it
  int container = 0;         // which of the window's containers holds the row
  QRect bounds = {};         // the field's
  LabelDesign label = {};    // showing the row's label text
  LabelDesign unit = {};     // showing the row's unit text
  Naming naming = Naming::kLabel;
};

// A label as the designer's labels are: its text at the top left, sized by its text, or given a
// size that it still outgrows as far as its text needs where the face is wider than designed.
QLabel* NewLabel(QWidget* parent, int number, const QString& text, QPoint at, QSize size = {},
                 int fontHeight = 0);

// The widget side of a window's binder: the one table of the controls that show its rows, which
// it makes from the design and shows the rows in. The window reaches them by their designed names.
class FieldRows final : public FieldView {
 public:
  // One design per row of the binder, in its order.
  FieldRows(FieldBinder binder, std::vector<FieldDesign> design);

  // Called when a row's edit field is left, with the row and the field.
  using ExitHandler = std::function<void(std::size_t row, QLineEdit* field)>;
  // Makes the rows that the container holds, in row order: each one's label, its field, then the
  // text right of it, so that a label lies beneath the field it may reach into.
  void Make(int container, QWidget* parent, const QFont& font, const ExitHandler& onExit);

  // All rows from the image, and back in binding order (FieldBinder::Load, Store).
  void Load(TQevFileDump& image, std::int32_t block = 0);
  void Store(TQevFileDump& image, std::int32_t block = 0) const;
  // The range check of the row of a field being left: outside, the message and the text "0".
  void CheckLeft(QLineEdit* field) const;

  // The controls by their designed names EditN, ComboBoxN and LabelN (a row's label or the text
  // right of its field); until Make they hold nullptr. A name no row has is a fault of the design.
  QLineEdit* const& Edit(int number) const;
  QComboBox* const& ComboBox(int number) const;
  QLabel* const& Label(int number) const;

  std::size_t size() const { return shown_.size(); }
  // The row's edit field; nullptr for a choice.
  QLineEdit* EditAt(std::size_t row) const { return shown_[row].edit; }

  std::string Text(std::size_t row) const override;
  void ShowText(std::size_t row, const std::string& text) override;
  int Choice(std::size_t row) const override;
  void ShowChoice(std::size_t row, int index) override;

 private:
  struct Shown {
    QLineEdit* edit = nullptr;
    QComboBox* choice = nullptr;
    QLabel* label = nullptr;
    QLabel* unit = nullptr;
  };

  std::size_t Named(std::string_view prefix, int number) const;
  void Name(std::size_t row);

  FieldBinder binder_;
  std::vector<FieldDesign> design_;
  std::vector<Shown> shown_;  // row by row; never resized, the windows hold references into it
};

}  // namespace mirut::editors
