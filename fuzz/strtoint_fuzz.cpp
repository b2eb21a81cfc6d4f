// StrToInt against a reference that reads the text differently: it classifies the whole text
// by character sets, strips leading zeros and does the arithmetic in 128 bits. Both must agree
// on every input, on the value and on the error message alike; a success must also survive the
// way back through IntToStr.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "text/fieldtext.h"

namespace {

constexpr std::string_view kDecimal = "0123456789";
constexpr std::string_view kHex = "0123456789abcdefABCDEF";

bool AllOf(std::string_view text, std::string_view set) {
  return !text.empty() && text.find_first_not_of(set) == std::string_view::npos;
}

__int128 Value(std::string_view digits, int base) {
  constexpr std::string_view lower = "0123456789abcdef";
  __int128 v = 0;
  for (const char c : digits) {
    const char l = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    v = v * base + static_cast<__int128>(lower.find(l));
  }
  return v;
}

std::optional<std::int32_t> Reference(std::string_view t) {
  std::string_view body;
  int base = 10;
  bool negative = false;
  if (t.starts_with("0x") || t.starts_with("0X")) {
    body = t.substr(2), base = 16;
  } else if (t.starts_with("$") || t.starts_with("x") || t.starts_with("X")) {
    body = t.substr(1), base = 16;
  } else if (t.starts_with("+") || t.starts_with("-")) {
    body = t.substr(1), negative = t[0] == '-';
  } else {
    body = t;
  }
  if (!AllOf(body, base == 16 ? kHex : kDecimal)) return std::nullopt;
  const auto first = body.find_first_not_of('0');
  const std::string_view significant = first == std::string_view::npos ? std::string_view{} : body.substr(first);
  if (significant.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  __int128 v = Value(significant, base);
  if (base == 16) return static_cast<std::int32_t>(v >= (__int128{1} << 31) ? v - (__int128{1} << 32) : v);
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::string_view TrimmedByHand(std::string_view text) {
  std::string blanks;
  for (int c = 0; c < 33; ++c) blanks += static_cast<char>(c);
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

[[noreturn]] void Disagree(const char* what) {
  std::fprintf(stderr, "StrToInt and the reference disagree: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view trimmed = TrimmedByHand(text);
  const auto expected = Reference(trimmed);
  try {
    const std::int32_t got = mirut::StrToInt(text);
    if (!expected) Disagree("accepted a text that is not an integer");
    if (got != *expected) Disagree("different values");
    if (mirut::StrToInt(mirut::IntToStr(got)) != got) Disagree("IntToStr does not read back");
  } catch (const mirut::EConvertError& e) {
    if (expected) Disagree("rejected an integer");
    // what() stops at a NUL; the texts agree up to there.
    const std::string message = "'" + std::string(trimmed) + "' は整数ではありません";
    if (std::string(e.what()) != std::string(message.c_str())) Disagree("different messages");
  }
  if (mirut::Trim(text) != trimmed) Disagree("Trim");
  return 0;
}
