/*
 * Both conversions copy the bytes unchecked, so invalid UTF-8 passes through unaltered.
 */
#include "platform/native_text.h"

namespace mirut::platform {

std::string NativeText(std::string_view utf8) { return std::string(utf8); }

std::string Utf8Text(std::string_view native) { return std::string(native); }

}  // namespace mirut::platform
