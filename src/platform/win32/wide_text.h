#pragma once

#include <optional>
#include <string>
#include <string_view>

// The core's texts and paths are UTF-8; the system's W functions take and give UTF-16. This is
// the one place where the two meet, and a text converts whole or not at all: one that is not
// valid UTF-8 names nothing the system could open, and is never handed on altered.
namespace mirut::platform::win32 {

// utf8 in UTF-16; nullopt when it is not valid UTF-8 or holds a NUL, which would end the name
// early in every W function.
std::optional<std::wstring> ToWide(std::string_view utf8);

// wide in UTF-8; nullopt when it is not valid UTF-16: a lone surrogate, which a name on an NTFS
// volume may hold but no UTF-8 text can spell.
std::optional<std::string> ToUtf8(std::wstring_view wide);

}  // namespace mirut::platform::win32
