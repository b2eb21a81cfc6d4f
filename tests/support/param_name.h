#pragma once

// A test's name from the words that describe its row, as GoogleTest wants a parameter's name:
// each word begun with a capital and joined, everything but ASCII letters and digits dropped
// ("a link to /dev/full" gives ALinkToDevFull, "a FIFO in the save's place" AFIFOInTheSavesPlace).
#include <cctype>
#include <string>
#include <string_view>

namespace mirut::test {

inline std::string TestName(std::string_view words) {
  std::string name;
  bool wordStart = true;
  for (const char c : words) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\'') continue;  // "save's" is one word
    if (u < 128 && std::isalnum(u)) {
      name += wordStart ? static_cast<char>(std::toupper(u)) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name.empty() ? "Unnamed" : name;
}

}  // namespace mirut::test
