#pragma once

#include <string_view>

namespace mirut::cli {

// The text of --help, Japanese first, then English; UTF-8.
std::string_view HelpText();

// The short reminder after a wrong command line.
std::string_view UsageHint();

}  // namespace mirut::cli
