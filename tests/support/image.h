#pragma once

// The save image's bytes as tests look at them and fill them, and fixtures of mixed bytes.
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

// Sets the image to hold bytes from its start (it grows as needed, it is not shortened); Offset
// is left at 0.
inline void Fill(TQevFileDump& image, const std::string& bytes) {
  image.Offset = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    image.SetDataAsUChar(static_cast<unsigned char>(bytes[i]), static_cast<int>(i));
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

// Bytes that differ from PatternBytes everywhere, so that a mix of old and new is never either.
inline std::string OtherBytes(std::size_t size) {
  std::string b = PatternBytes(size);
  for (char& c : b) c = static_cast<char>(~c);
  return b;
}

}  // namespace mirut::test
