#pragma once

#include <cstdlib>

namespace mirut::credits {

// Where the credit lines stand in the About box's view: every line a pitch below the one before,
// all of them moved up by the offset, which falls by one pixel a tick and starts over at 0 once
// the last line has left the view. Each line is drawn twice: a shadow, then the text up and left
// of it.
class CreditScroll {
 public:
  static constexpr int kTextX = 20;
  static constexpr int kShadowX = 23;
  static constexpr int kShadowDrop = 3;  // the shadow lies this far below the text
  static constexpr int kLeading = 4;     // added to the font's height to give the pitch

  struct Spot {
    int x, y;  // top-left corner of the text
    bool operator==(const Spot&) const = default;
  };

  CreditScroll() = default;
  CreditScroll(int lineCount, int fontPixelHeight) { SetMetrics(lineCount, fontPixelHeight); }

  // Taken afresh at every tick, from the memo's lines and the canvas font.
  void SetMetrics(int lineCount, int fontPixelHeight) {
    lines_ = lineCount;
    pitch_ = std::abs(fontPixelHeight) + kLeading;
  }

  int Lines() const { return lines_; }
  int Pitch() const { return pitch_; }
  int Offset() const { return offset_; }
  void Restart() { offset_ = 0; }

  Spot Text(int line) const { return {kTextX, pitch_ * line + offset_}; }
  Spot Shadow(int line) const { return {kShadowX, pitch_ * line + offset_ + kShadowDrop}; }

  void Tick() {
    --offset_;
    if (offset_ < -(lines_ * pitch_)) offset_ = 0;
  }

 private:
  int lines_ = 0;
  int pitch_ = kLeading;
  int offset_ = 0;
};

}  // namespace mirut::credits
