#pragma once

#include <QFont>

namespace mirut::forms {

enum class Face {
  PGothic,  // "ＭＳ Ｐゴシック", proportional
  Gothic,   // "ＭＳ ゴシック", fixed pitch
};

// A face by the name the windows were designed with, falling back to metric-compatible faces
// where that one is missing; off Windows the font names only the faces of that list that are
// installed, in the list's order. pixelHeight is the character height in pixels, so the layout
// does not move with the screen's DPI.
QFont UiFont(Face face, int pixelHeight, bool bold = false, bool italic = false);

}  // namespace mirut::forms
