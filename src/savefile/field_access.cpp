/*
 * Moves one field between the save image and a 32-bit value, with width choosing the accessor; any
 * width but 1, 2 or 4 loads 0 and stores nothing.
 */
#include "savefile/field_access.h"

#include "components/qevfileio.h"

namespace mirut {

std::uint32_t LoadField(TQevFileDump& image, int position, int width) {
  switch (width) {
    case 1: return image.GetDataAsUChar(position);
    case 2: return image.GetDataAsUShort(position);
    case 4: return image.GetDataAsUInt(position);
  }
  return 0;
}

void StoreField(TQevFileDump& image, int position, int width, std::int32_t value) {
  // Narrowing keeps the low bits: at width 1, 256 is stored as 0 and -1 as 255.
  const auto bits = static_cast<std::uint32_t>(value);
  switch (width) {
    case 1: image.SetDataAsUChar(static_cast<std::uint8_t>(bits), position); break;
    case 2: image.SetDataAsUShort(static_cast<std::uint16_t>(bits), position); break;
    case 4: image.SetDataAsUInt(bits, position); break;
  }
}

}  // namespace mirut
