#pragma once

#include <string>
#include <string_view>

namespace mirut::platform {

// The core's strings are UTF-8 on every platform, so both directions hand the text back as it
// is. They stay only while callers still name them.
std::string NativeText(std::string_view utf8);

std::string Utf8Text(std::string_view native);

}  // namespace mirut::platform
