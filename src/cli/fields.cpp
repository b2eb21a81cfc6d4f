/*
 * Flattens the layout tables into one list of keyed fields and reads, checks and stores values
 * through it. The list is built on the first call of AllFields and lives until the program ends,
 * so pointers from FindField stay valid. ShownValue and StoreValue each set image.Offset to the
 * field's base before using its relative position, and leave it changed.
 */
#include "cli/fields.h"

#include "components/qevfileio.h"
#include "savefile/field_access.h"
#include "text/fieldtext.h"

namespace mirut::cli {

namespace {

using layout::Field;

// The label as the editors' window puts it beside the field: a pair around "／" tells its two
// numbers apart, a unit after the field goes into brackets.
template <std::size_t N>
std::string LabelOf(const std::array<Field, N>& fields, std::size_t i) {
  // The right half of a pair is known only by its predecessor: same label, and a unit of "／". So
  // hp becomes "体力（／の左）" and hp_max, next to it, "体力（／の右）".
  const Field& f = fields[i];
  std::string label(f.label);
  if (f.unit == "／") return label + "（／の左）";
  if (i > 0 && fields[i - 1].unit == "／" && fields[i - 1].label == f.label) return label + "（／の右）";
  if (!f.unit.empty()) return label + "（" + std::string(f.unit) + "）";
  return label;
}

// The order of the pushes is the order in which dump lists the fields.
std::vector<NamedField> MakeFields() {
  std::vector<NamedField> all;
  for (std::size_t c = 0; c < layout::kCharacters.size(); ++c) {
    const layout::Character& who = layout::kCharacters[c];
    for (std::size_t i = 0; i < layout::kCharacterFields.size(); ++i) {
      all.push_back({std::string(who.key) + "." + std::string(layout::kCharacterFields[i].key),
                     std::string(who.name) + " " + LabelOf(layout::kCharacterFields, i), who.base,
                     &layout::kCharacterFields[i]});
    }
  }
  const std::string protagonist(layout::kCharacters[layout::kProtagonist].name);
  for (std::size_t i = 0; i < layout::kPurseFields.size(); ++i) {
    const Field& f = layout::kPurseFields[i];
    all.push_back({std::string(f.key), protagonist + " " + LabelOf(layout::kPurseFields, i), f.base, &f});
  }
  for (const Field& f : layout::kJewels) {
    all.push_back({std::string(f.key), std::string(f.label), f.base, &f});
  }
  for (const Field& f : layout::kItems) {
    all.push_back({std::string(f.key), std::string(f.label), f.base, &f});
  }
  return all;
}

}  // namespace

const std::vector<NamedField>& AllFields() {
  static const std::vector<NamedField> all = MakeFields();
  return all;
}

const NamedField* FindField(std::string_view key) {
  for (const NamedField& f : AllFields()) {
    if (f.key == key) return &f;
  }
  return nullptr;
}

std::string ShownValue(TQevFileDump& image, const NamedField& f) {
  image.Offset = f.base;
  const std::uint32_t value = LoadField(image, f.field->position, f.field->width);
  // A flag beyond the known entries falls through to the number. The cast makes a stored
  // 0xFFFFFFFF read as -1.
  if (f.IsChoice() && value < layout::kAppearanceChoices.size()) return std::string(layout::kAppearanceChoices[value]);
  return IntToStr(static_cast<std::int32_t>(value));
}

// An entry's text gives its index; for a flag, anything else, such as "1", goes on to the number
// check. Only outer blanks are trimmed, so the blanks inside "登   場" must match exactly.
ParsedValue ParseValue(const NamedField& f, std::string_view text) {
  if (f.IsChoice()) {
    const std::string trimmed = Trim(text);
    for (std::size_t i = 0; i < layout::kAppearanceChoices.size(); ++i) {
      if (trimmed == layout::kAppearanceChoices[i]) return {static_cast<std::int32_t>(i), {}};
    }
  }
  try {
    const RangeCheck check = CheckFieldRange(text, f.field->max);
    if (!check.accepted) return {std::nullopt, check.message};
    // A text that is no integer throws EConvertError, whose message is returned in place of a
    // value.
    return {StrToInt(text), {}};
  } catch (const EConvertError& e) {
    return {std::nullopt, e.what()};
  }
}

void StoreValue(TQevFileDump& image, const NamedField& f, std::int32_t value) {
  image.Offset = f.base;
  StoreField(image, f.field->position, f.field->width, value);
}

}  // namespace mirut::cli
