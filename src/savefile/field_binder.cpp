#include "savefile/field_binder.h"

#include "components/qevfileio.h"
#include "savefile/field_access.h"

namespace mirut {

namespace {

void Select(TQevFileDump& image, const layout::Field& f, std::int32_t block) {
  image.Offset = f.base == 0 ? block : f.base;
}

}  // namespace

FieldBinder::FieldBinder(std::initializer_list<std::span<const layout::Field>> tables) {
  for (const auto& table : tables)
    for (const layout::Field& f : table) rows_.push_back(&f);
}

std::size_t FieldBinder::Find(std::string_view control) const {
  for (std::size_t row = 0; row < rows_.size(); ++row)
    if (rows_[row]->control == control) return row;
  return npos;
}

void FieldBinder::Load(TQevFileDump& image, std::int32_t block, FieldView& view) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const layout::Field& f = *rows_[row];
    Select(image, f, block);
    const std::uint32_t value = LoadField(image, f.position, f.width);
    if (f.kind == layout::FieldKind::kChoice) {
      // A byte that is none of the entries selects none.
      view.ShowChoice(row, value < layout::kAppearanceChoices.size() ? static_cast<int>(value) : -1);
    } else {
      // 1- and 2-byte values fit as they are; a 4-byte one from 2147483648 up shows negative.
      view.ShowText(row, IntToStr(static_cast<std::int32_t>(value)));
    }
  }
}

void FieldBinder::Store(TQevFileDump& image, std::int32_t block, const FieldView& view) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const layout::Field& f = *rows_[row];
    Select(image, f, block);
    if (f.kind == layout::FieldKind::kChoice) {
      // The user never chose anything there: the byte stays as the file had it.
      const int index = view.Choice(row);
      if (index >= 0) StoreField(image, f.position, f.width, index);
    } else {
      StoreField(image, f.position, f.width, StrToInt(view.Text(row)));
    }
  }
}

RangeCheck FieldBinder::Check(std::size_t row, const FieldView& view) const {
  return CheckFieldRange(view.Text(row), rows_[row]->max);
}

}  // namespace mirut
