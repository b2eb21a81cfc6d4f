#pragma once

#include <string>

#include "components/qevfileio.h"

namespace mirut::test {

// The image's bytes, read through the component itself; Offset is left as it was.
inline std::string ImageBytes(TQevFileDump& image) {
  const auto saved = image.Offset;
  image.Offset = 0;
  std::string bytes(image.GetSize(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(image.GetDataAsUChar(static_cast<int>(i)));
  image.Offset = saved;
  return bytes;
}

// A fixture of the given length: a deterministic mix of all byte values.
inline std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<char>(x);
  }
  return bytes;
}

}  // namespace mirut::test
