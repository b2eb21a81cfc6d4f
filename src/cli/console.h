#pragma once

#include <string_view>

// The terminal's side of the tool. Its texts are UTF-8 here and leave in the terminal's
// encoding: UTF-8 on POSIX; on Windows a console gets its own characters, and a file or a pipe
// the console's code page (the system's when there is no console), with lines ending in CR LF.
namespace mirut::cli {

// False when not everything could be written.
bool WriteOut(std::string_view utf8);
bool WriteErr(std::string_view utf8);

}  // namespace mirut::cli
