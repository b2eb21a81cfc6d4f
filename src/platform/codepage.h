#pragma once

namespace mirut::platform {

// Text in the system's ANSI code page, scanned byte by byte, must skip the second byte of a
// double-byte character: in code page 932 it may equal '\'.

// True when b starts a double-byte character in the system's code page.
bool IsSystemLeadByte(unsigned char b);

}  // namespace mirut::platform
