#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mirut {

// The conversion error of a text that is not an integer; what() is the user's message, in UTF-8
// like every string of the core.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Drops the characters with codes below 33 (blanks and control characters) from both ends.
std::string Trim(std::string_view text);

// Whether the text is ASCII decimal digits alone, at least one.
bool IsDigits(std::string_view text);

// Signed decimal. A 4-byte field passed here as its unsigned value shows from 2147483648 up
// as a negative number, as the editors show it.
std::string IntToStr(std::int32_t value);

// Parses the trimmed text as a signed 32-bit integer:
//   [+|-] decimal digits, within -2147483648 ... 2147483647 ("007" is 7, "-0" is 0), or
//   "$", "x", "X", "0x" or "0X" and hexadecimal digits of either case whose value fits in 32
//   bits, 80000000 and up taken as negative; no sign before such a marker.
// Only the ASCII digits count: full-width digits are not an integer. An empty text is not one.
// Throws EConvertError "'<trimmed text>' は整数ではありません" otherwise.
std::int32_t StrToInt(std::string_view text);

// What leaving a field tells the window to do; the texts are UTF-8.
struct RangeCheck {
  bool accepted = true;   // false: show the message box below, then set the field's text
  std::string message;    // "値が無効です。有効値は（0～<max>）です。"
  std::string caption;    // "入力確認", shown with the information icon
  std::string fieldText;  // what the field holds afterwards: "0"
};

// The check made when an edit field is left: the text is parsed by StrToInt (whose
// EConvertError passes through, the field keeping its text), then must lie within 0 ... max.
RangeCheck CheckFieldRange(std::string_view text, std::int32_t max);

// The message for a value outside 0 ... max.
std::string RangeMessage(std::int32_t max);

}  // namespace mirut
