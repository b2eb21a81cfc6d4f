#pragma once

#include <string>
#include <string_view>

namespace mirut::platform {

// The program's own texts are written in the sources as UTF-8, but the core's strings are in the
// system's narrow encoding: UTF-8 on POSIX, the ANSI code page on Windows, where paths go to the
// A functions as they are. Every message the core builds is made of such texts and of names the
// user gave; the texts go through here so that the whole message is in one encoding.
// Characters the code page lacks come out as its default character.
std::string NativeText(std::string_view utf8);

// The other way: a string of the core (a message, a path) in UTF-8, as the windows show it.
std::string Utf8Text(std::string_view native);

}  // namespace mirut::platform
