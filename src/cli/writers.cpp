/*
 * Lays out the fields and their shown values as aligned lines or as a JSON array. Both forms pair
 * the two vectors by index, so values needs an entry for each field.
 */
#include "cli/writers.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "cli/width.h"

namespace mirut::cli {

namespace {

using Json = nlohmann::ordered_json;

// Text that is wholly a 32-bit integer becomes a number: "42" gives 42, while "12a", an empty text
// and "2147483648" stay strings.
Json JsonValue(const std::string& shown) {
  std::int32_t number = 0;
  const char* end = shown.data() + shown.size();
  const auto [at, error] = std::from_chars(shown.data(), end, number);
  if (error == std::errc() && at == end) return number;
  return shown;
}

}  // namespace

std::string FieldsAsText(const std::vector<NamedField>& fields, const std::vector<std::string>& values) {
  // The widest key and label are found first, since every line is padded to them. Keys are
  // measured in bytes, which equals columns for ASCII; labels need DisplayWidth.
  std::size_t keyWidth = 0, labelWidth = 0;
  for (const NamedField& f : fields) {
    keyWidth = std::max(keyWidth, f.key.size());
    labelWidth = std::max(labelWidth, DisplayWidth(f.label));
  }
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i)
    out += PaddedTo(fields[i].key, keyWidth + 2) + PaddedTo(fields[i].label, labelWidth + 2) + values[i] + "\n";
  return out;
}

std::string FieldsAsJson(const std::vector<NamedField>& fields, const std::vector<std::string>& values) {
  Json rows = Json::array();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const NamedField& f = fields[i];
    // ordered_json keeps the members in the order they are added, so the order of these
    // assignments is the order in the output.
    Json row;
    row["key"] = f.key;
    row["label"] = f.label;
    row["offset"] = f.Offset();
    row["width"] = f.field->width;
    row["max"] = f.field->max;
    row["value"] = JsonValue(values[i]);
    rows.push_back(std::move(row));
  }
  return rows.dump(2, ' ', true) + "\n";
}

}  // namespace mirut::cli
