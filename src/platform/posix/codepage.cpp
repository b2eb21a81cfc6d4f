#include "platform/codepage.h"

namespace mirut::platform {

// Paths here are UTF-8, where every byte of a multibyte character is 0x80 or above and so never
// mistaken for a separator, dot or wildcard; byte-wise scanning is already safe.
bool IsSystemLeadByte(unsigned char) { return false; }

}  // namespace mirut::platform
