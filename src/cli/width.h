#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text laid out in a terminal's columns.
namespace mirut::cli {

// Columns of the text (the program's own texts, valid UTF-8): East Asian wide characters take two.
std::size_t DisplayWidth(std::string_view utf8);

// The text, then blanks up to width columns.
std::string PaddedTo(const std::string& utf8, std::size_t width);

// Blanks, then the ASCII text, up to width columns.
std::string RightAligned(const std::string& ascii, std::size_t width);

}  // namespace mirut::cli
