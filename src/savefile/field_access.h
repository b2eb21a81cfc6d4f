#pragma once

#include <cstdint>

namespace mirut {

class TQevFileDump;

// A field of width 1, 2 or 4 at Offset + position of the image; storing truncates the value to
// the field's width.
std::uint32_t LoadField(TQevFileDump& image, int position, int width);
void StoreField(TQevFileDump& image, int position, int width, std::int32_t value);

}  // namespace mirut
