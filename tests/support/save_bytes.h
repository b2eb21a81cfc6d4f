#pragma once

// A save to load into the editors, and the little-endian integers in a file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "savefile/layout.h"
#include "support/image.h"

namespace mirut::test {

// The four character blocks where the format has them, stated apart from the layout table so
// that a slip in a window's binding shows as a wrong byte.
constexpr std::size_t kBlockOf[] = {8400, 8800, 9200, 9600};

inline std::uint32_t GetLE(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

inline void PutLE(std::string& bytes, std::size_t at, int width, std::uint32_t v) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Where actual differs from expected, as "offset: expected -> actual" (the first eight), and a
// length that differs; "" when they are the same.
inline std::string ByteDifferences(const std::string& expected, const std::string& actual) {
  std::string out;
  if (expected.size() != actual.size())
    out += "length " + std::to_string(expected.size()) + " -> " + std::to_string(actual.size()) + "; ";
  int listed = 0;
  for (std::size_t i = 0; i < std::min(expected.size(), actual.size()) && listed < 8; ++i) {
    if (expected[i] == actual[i]) continue;
    out += std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(expected[i])) + " -> " +
           std::to_string(static_cast<unsigned char>(actual[i])) + "; ";
    ++listed;
  }
  return out;
}

// Pattern bytes in which every field an editor shows holds a value inside its range, so that
// leaving a field untouched raises no message: the appearance flags 0, 1, 0, 1, jewel k holds
// k + 1 and item k 40 + k (every count another), the other fields what the pattern gives them,
// cut into their range.
inline std::string SaveBytes(std::size_t size = layout::kMinimumFileSize) {
  std::string bytes = PatternBytes(size);
  const auto inRange = [&bytes](std::int32_t at, const layout::Field& f) {
    const auto where = static_cast<std::size_t>(at + f.position);
    PutLE(bytes, where, f.width, GetLE(bytes, where, f.width) % static_cast<std::uint32_t>(f.max + 1));
  };
  for (std::size_t c = 0; c < layout::kCharacters.size(); ++c) {
    for (const auto& f : layout::kCharacterFields) {
      const std::int32_t block = layout::kCharacters[c].base;
      if (f.kind == layout::FieldKind::kChoice) {
        PutLE(bytes, static_cast<std::size_t>(block + f.position), f.width, c % 2);
      } else {
        inRange(block, f);
      }
    }
  }
  for (const auto& f : layout::kPurseFields) inRange(f.base, f);
  for (std::size_t k = 0; k < layout::kJewels.size(); ++k)
    bytes[static_cast<std::size_t>(layout::kJewelBase + layout::kJewels[k].position)] = static_cast<char>(k + 1);
  for (std::size_t k = 0; k < layout::kItems.size(); ++k)
    bytes[static_cast<std::size_t>(layout::kItemBase + layout::kItems[k].position)] = static_cast<char>(40 + k);
  return bytes;
}

}  // namespace mirut::test
