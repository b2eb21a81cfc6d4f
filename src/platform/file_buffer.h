#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace mirut::platform {

// Gives buffer exactly length bytes for a whole file to be read into; false when no memory can
// be had for it. Shared by both sides of the save-file access.
inline bool SizeForFile(std::vector<unsigned char>& buffer, unsigned long long length) {
  try {
    if (length > buffer.max_size()) return false;
    buffer.resize(static_cast<std::size_t>(length));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace mirut::platform
