/*
 * Counts terminal columns by decoding UTF-8 one character at a time, and pads with blanks; text
 * already wide enough is returned uncut.
 */
#include "cli/width.h"

#include <cstdint>

namespace mirut::cli {

namespace {

// The character that starts at utf8[i]; i moves past it.
std::uint32_t NextCharacter(std::string_view utf8, std::size_t& i) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  // The mask drops the length bits of the lead byte: 0xE3 starts three bytes, and 0xE3 & (0x7F >>
  // 3) leaves 3.
  std::uint32_t c = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
  // May pass the end when the last sequence is cut short; the loop in DisplayWidth tests i <
  // size() and so still ends.
  i += length;
  return c;
}

}  // namespace

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::uint32_t c = NextCharacter(utf8, i);
    // One column for characters below U+1100 and for the halfwidth forms; everything else counts
    // as two.
    const bool narrow = c < 0x1100 || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xFFE8 && c <= 0xFFEE);
    width += narrow ? 1 : 2;
  }
  return width;
}

std::string PaddedTo(const std::string& utf8, std::size_t width) {
  const std::size_t w = DisplayWidth(utf8);
  return w >= width ? utf8 : utf8 + std::string(width - w, ' ');
}

std::string RightAligned(const std::string& ascii, std::size_t width) {
  return ascii.size() >= width ? ascii : std::string(width - ascii.size(), ' ') + ascii;
}

}  // namespace mirut::cli
