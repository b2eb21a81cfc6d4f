#pragma once

// A window's bounds in the placement store, as a window saves them there and reads them back.
#include <QRect>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/regstore.h"

namespace mirut::test {

inline void StoreBounds(const char* key, std::int32_t top, std::int32_t left, std::int32_t width, std::int32_t height) {
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey(key, true));
  ASSERT_TRUE(reg.WriteInteger("Top", top));
  ASSERT_TRUE(reg.WriteInteger("Left", left));
  ASSERT_TRUE(reg.WriteInteger("Width", width));
  ASSERT_TRUE(reg.WriteInteger("Height", height));
}

inline void StoreBounds(const char* key, const QRect& r) { StoreBounds(key, r.top(), r.left(), r.width(), r.height()); }

// What the store holds under key, -1 for a value it lacks; an empty rectangle without the key.
inline QRect StoredBounds(const char* key) {
  platform::Registry reg;
  if (!reg.OpenKey(key, false)) return {};
  const auto v = [&](const char* name) { return reg.ReadInteger(name).value_or(-1); };
  return {v("Left"), v("Top"), v("Width"), v("Height")};
}

}  // namespace mirut::test
