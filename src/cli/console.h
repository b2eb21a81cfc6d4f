#pragma once

#include <string_view>

// The terminal's side of the tool. Its texts are UTF-8 here and leave in the terminal's
// encoding: UTF-8 on POSIX; on Windows a console gets its own characters, and a file or a pipe
// the console's code page (the OEM code page a new console starts in, when there is none), or
// UTF-8 when asked for, with lines ending in CR LF.
namespace mirut::cli {

// From now on a file or a pipe gets UTF-8 (--utf8): a code page lacks most characters. POSIX
// writes UTF-8 anyway.
void UseUtf8WhenRedirected();

// False when not everything could be written.
bool WriteOut(std::string_view utf8);
bool WriteErr(std::string_view utf8);

}  // namespace mirut::cli
