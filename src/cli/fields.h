#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "savefile/layout.h"

namespace mirut {
class TQevFileDump;
}

namespace mirut::cli {

// One field of the save under its stable key, with what the editors show beside it. Texts are
// UTF-8, as in the layout table.
struct NamedField {
  std::string key;          // "marie.hp", "hero.money", "jewel.amethyst", "item.01"
  std::string label;        // "マリエ 体力（／の左）"
  std::int32_t base = 0;    // the image's Offset for the field
  const layout::Field* field = nullptr;

  std::int32_t Offset() const { return base + field->position; }
  bool IsChoice() const { return field->kind == layout::FieldKind::kChoice; }
};

// Every field of the layout: the characters' blocks in order, the calendar and purse, the
// jewels, the items.
const std::vector<NamedField>& AllFields();

// nullptr when no field has that key.
const NamedField* FindField(std::string_view key);

// The field's value as the editors show it, in UTF-8: decimal (4-byte fields signed); the
// appearance flag as its entry's text, or as the number when it is neither entry.
std::string ShownValue(TQevFileDump& image, const NamedField& f);

// What the text given for the field (UTF-8) stores: the field-text rule and the range check of
// the editors, whose messages say why a text stores nothing. The appearance flag also takes its
// entries' texts.
struct ParsedValue {
  std::optional<std::int32_t> value;
  std::string message;
};
ParsedValue ParseValue(const NamedField& f, std::string_view text);

void StoreValue(TQevFileDump& image, const NamedField& f, std::int32_t value);

}  // namespace mirut::cli
