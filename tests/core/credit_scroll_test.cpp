// Where the About box's credit lines stand, tick by tick. Plain C++: no window needed.
#include <gtest/gtest.h>

#include <string>

#include "credits/credit_scroll.h"

using mirut::credits::CreditScroll;

TEST(CreditScroll, PitchIsTheFontHeightPlusFourWhicheverItsSign) {
  EXPECT_EQ(CreditScroll(22, 15).Pitch(), 19);
  EXPECT_EQ(CreditScroll(22, -15).Pitch(), 19);
  EXPECT_EQ(CreditScroll(22, 12).Pitch(), 16);
}

// The pitch is height without sign plus four, so three lines of height -12 give 3 * 16 = 48.
// Offset -48 must still be reached, and the 49th tick returns to 0.
TEST(CreditScroll, OffsetFallsByOneAndStartsOverOnceEveryLineHasPassed) {
  const struct {
    int lines, height, lastOffset;  // lastOffset: the lowest offset before starting over
  } cases[] = {
      {22, 15, -418},  // the box's own memo and font: 22 * 19
      {1, 15, -19},
      {3, -12, -48},
      {0, 15, 0},  // nothing to show: stays at 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines of height " + std::to_string(c.height));
    CreditScroll s(c.lines, c.height);
    EXPECT_EQ(s.Offset(), 0);
    // With zero lines lastOffset is 0, so this body never runs and the ticks below check that the
    // offset stays put.
    for (int expected = -1; expected >= c.lastOffset; --expected) {
      s.Tick();
      // Stopping at the first wrong offset keeps one slip from being reported again for each later
      // tick.
      if (s.Offset() != expected) {
        EXPECT_EQ(s.Offset(), expected) << "the first tick off its place";
        break;
      }
    }
    s.Tick();
    EXPECT_EQ(s.Offset(), 0) << "offset " << c.lastOffset - 1 << " must start over";
    s.Tick();
    EXPECT_EQ(s.Offset(), c.lines == 0 ? 0 : -1) << "the second round";
  }
}

TEST(CreditScroll, LinesStandAPitchApartWithTheShadowDownAndRightOfTheText) {
  CreditScroll s(22, 15);
  EXPECT_EQ(s.Text(0), (CreditScroll::Spot{20, 0}));
  EXPECT_EQ(s.Shadow(0), (CreditScroll::Spot{23, 3}));
  for (int i = 0; i < 100; ++i) s.Tick();
  EXPECT_EQ(s.Text(11), (CreditScroll::Spot{20, 19 * 11 - 100}));
  EXPECT_EQ(s.Shadow(11), (CreditScroll::Spot{23, 19 * 11 - 100 + 3}));
  EXPECT_EQ(s.Text(21), (CreditScroll::Spot{20, 19 * 21 - 100}));
  s.Restart();
  EXPECT_EQ(s.Offset(), 0);
  EXPECT_EQ(s.Text(12), (CreditScroll::Spot{20, 19 * 12}));
}
