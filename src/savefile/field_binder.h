#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/layout.h"
#include "text/fieldtext.h"

namespace mirut {

class TQevFileDump;

// What a window shows of the rows it binds, addressed by the row's place in its binder: a number
// as the text of an edit field, a choice as the entry a list shows. Texts are UTF-8.
class FieldView {
 public:
  virtual std::string Text(std::size_t row) const = 0;
  // A value just loaded, as the field-text rule writes it.
  virtual void ShowText(std::size_t row, const std::string& text) = 0;
  // The index of the entry shown; -1 when the text names none of them.
  virtual int Choice(std::size_t row) const = 0;
  virtual void ShowChoice(std::size_t row, int index) = 0;

 protected:
  ~FieldView() = default;
};

// The rows of the layout table that one window binds, in its binding order, and all that the
// window does with them besides showing them: loading from the save image, storing back into
// it, and the range check of a field being left.
class FieldBinder {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The rows of the tables, one table after the other.
  FieldBinder(std::initializer_list<std::span<const layout::Field>> tables);

  std::size_t size() const { return rows_.size(); }
  const layout::Field& Row(std::size_t row) const { return *rows_[row]; }
  // The row bound to the named control, or npos.
  std::size_t Find(std::string_view control) const;

  // block: the first byte of the character block whose rows have base 0; unused by other rows.
  void Load(TQevFileDump& image, std::int32_t block, FieldView& view) const;
  // In binding order. A text that is not an integer throws EConvertError at its row, and the
  // rows after it stay unwritten; a choice that shows no entry leaves its byte as it was.
  void Store(TQevFileDump& image, std::int32_t block, const FieldView& view) const;
  // The check of the row's field being left, with the row's maximum; EConvertError passes through.
  RangeCheck Check(std::size_t row, const FieldView& view) const;

 private:
  std::vector<const layout::Field*> rows_;
};

}  // namespace mirut
