/*
 * Turns the text of edit fields into 32-bit integers and back, and checks a field's range.
 * StrToInt trims the text and hands it to Parse, which picks hexadecimal or decimal by the leading
 * marker; the parsers report failure as nullopt, and StrToInt alone turns that into EConvertError.
 * CheckFieldRange builds on StrToInt, so a text that is no number throws before any range is
 * looked at.
 */
#include "text/fieldtext.h"

#include <algorithm>
#include <optional>


namespace mirut {

namespace {

// Where char is signed, bytes of UTF-8 text from 128 up are negative; without the cast they would
// count as blanks and be trimmed away.
bool Blank(char c) { return static_cast<unsigned char>(c) < 33; }

std::string_view TrimView(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(d);
    // Checked after each digit, so the 64-bit value cannot overflow however long the text is, and
    // leading zeros stay allowed.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  // The bit pattern is kept: FFFFFFFF becomes -1.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // One more than the largest positive value passes here, so that "-2147483648" parses; without
    // a minus sign the check after the loop rejects it.
    if (value > 2147483648) return std::nullopt;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  if (value > 2147483647) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> Parse(std::string_view t) {
  if (t.empty()) return std::nullopt;
  if (t.front() == '$' || t.front() == 'x' || t.front() == 'X') return ParseHex(t.substr(1));
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return ParseHex(t.substr(2));
  // A sign before a hexadecimal marker ends up here and fails at the marker: "-$10" is no integer.
  return ParseDecimal(t);
}

}  // namespace

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string IntToStr(std::int32_t value) { return std::to_string(value); }

std::int32_t StrToInt(std::string_view text) {
  const std::string_view trimmed = TrimView(text);
  if (const auto value = Parse(trimmed)) return *value;
  throw EConvertError("'" + std::string(trimmed) + "' は整数ではありません");
}

std::string RangeMessage(std::int32_t max) {
  return "値が無効です。有効値は（0～" + std::to_string(max) + "）です。";
}

RangeCheck CheckFieldRange(std::string_view text, std::int32_t max) {
  const std::int32_t value = StrToInt(text);
  if (value >= 0 && value <= max) return {};
  return {false, RangeMessage(max), "入力確認", "0"};
}

}  // namespace mirut
