#pragma once

#include <string>
#include <vector>

#include "cli/fields.h"

// The two forms of dump's result; values[i] is fields[i]'s value as ShownValue gives it.
namespace mirut::cli {

// One field a line: key, label and value in columns.
std::string FieldsAsText(const std::vector<NamedField>& fields, const std::vector<std::string>& values);

// An array of {key, label, offset, width, max, value}, in ASCII alone (\uXXXX beyond it): whatever
// the terminal's encoding, the bytes are the same. A value is a number unless it is the
// appearance flag's text.
std::string FieldsAsJson(const std::vector<NamedField>& fields, const std::vector<std::string>& values);

}  // namespace mirut::cli
