#include "platform/codepage.h"

#include <windows.h>

namespace mirut::platform {

// The ANSI code page, in which the program's paths are handed to the A functions.
bool IsSystemLeadByte(unsigned char b) { return ::IsDBCSLeadByte(b) != FALSE; }

}  // namespace mirut::platform
