#pragma once

namespace mirut::platform {

// Paths and texts of the system are multibyte text of its code page. Scanning such text byte by
// byte must skip the second byte of a double-byte character: in code page 932 it may equal '\'.

// True when b starts a double-byte character in the system's code page.
bool IsSystemLeadByte(unsigned char b);

// The lead bytes of code page 932, whatever the system's own code page is.
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace mirut::platform
