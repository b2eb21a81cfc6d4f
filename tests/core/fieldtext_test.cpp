// The field-text rule (decimal display, parsing of typed text) and the range check made when a
// field is left.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/qevfileio.h"
#include "savefile/field_access.h"
#include "text/fieldtext.h"
#include "support/image.h"
#include "support/param_name.h"

using mirut::EConvertError;
using mirut::StrToInt;
using mirut::test::TestName;

namespace {

// A row with a value must parse to it. A row without one must throw, and only then is the quoted
// text looked at.
struct ParseCase {
  const char* name;
  std::string text;
  std::optional<std::int32_t> value;  // nullopt: not an integer
  // The default lets the accepted rows leave this member out.
  std::string shown = {};             // the text the error message quotes
};

// The message quotes the text as it was typed.
std::string NotAnInteger(const std::string& trimmed) {
  // The caller passes text that is already trimmed; nothing is cut here, so a row's expected text
  // must be written without its outer blanks.
  return "'" + trimmed + "' は整数ではありません";
}

}  // namespace

// Decimal text is held to the signed range, while hexadecimal text is taken as a 32-bit pattern:
// 2147483648 is refused, yet $80000000 is the smallest integer and $FFFFFFFF is -1. Leading zeros
// do not count towards the width, so $0000000000C is 12, but $100000000 needs a 33rd bit and
// fails. A sign may stand only before decimal digits. The row of NULs gives its length because a
// plain literal would end at the first one.
const ParseCase kParseCases[] = {
      {"decimal", "12", 12},
      {"plus sign", "+12", 12},
      {"dollar hex", "$C", 12},
      {"dollar hex lower case", "$c", 12},
      {"x hex", "xC", 12},
      {"capital X hex", "XC", 12},
      {"0x hex", "0xC", 12},
      {"0X hex lower case", "0Xc", 12},
      {"blanks around", " 12 ", 12},
      {"control codes around", "\t\r\n12\x01\x1f", 12},
      {"minus zero", "-0", 0},
      {"zero", "0", 0},
      {"leading zeros", "007", 7},
      {"minus and leading zeros", "-007", -7},
      {"dollar hex with leading zeros", "$0000000000C", 12},
      {"the largest", "2147483647", 2147483647},
      {"the smallest", "-2147483648", INT32_MIN},
      {"dollar the largest", "$7FFFFFFF", 2147483647},
      {"dollar the smallest", "$80000000", INT32_MIN},
      {"dollar all ones", "$FFFFFFFF", -1},
      {"0x all ones", "0xffffffff", -1},
      {"one above the largest", "2147483648", std::nullopt, "2147483648"},
      {"one below the smallest", "-2147483649", std::nullopt, "-2147483649"},
      {"twenty nines", "99999999999999999999", std::nullopt, "99999999999999999999"},
      {"dollar nine digits", "$100000000", std::nullopt, "$100000000"},
      {"minus dollar", "-$C", std::nullopt, "-$C"},
      {"plus dollar", "+$C", std::nullopt, "+$C"},
      {"minus 0x", "-0x1", std::nullopt, "-0x1"},
      {"0x minus", "0x-1", std::nullopt, "0x-1"},
      {"dollar blank", "$ C", std::nullopt, "$ C"},
      {"full width digits", "１２", std::nullopt, "１２"},
      // the full-width blank is not below code 33
      {"full width blanks around", "　12　", std::nullopt, "　12　"},
      {"empty", "", std::nullopt, ""},
      {"blanks only", "   ", std::nullopt, ""},
      {"NULs only", std::string("\0\0", 2), std::nullopt, ""},
      {"x alone", "x", std::nullopt, "x"},
      {"0x alone", "0x", std::nullopt, "0x"},
      {"dollar alone", "$", std::nullopt, "$"},
      {"plus alone", "+", std::nullopt, "+"},
      {"minus alone", "-", std::nullopt, "-"},
      {"a letter after the digits", "12a", std::nullopt, "12a"},
      {"a blank between the digits", "1 2", std::nullopt, "1 2"},
      {"00x", "00x1", std::nullopt, "00x1"},
      {"dollar G", "$G", std::nullopt, "$G"},
      {"a word", " abc ", std::nullopt, "abc"},
};

class StrToIntRow : public ::testing::TestWithParam<ParseCase> {};

// Exactly the decimal and hexadecimal forms are integers; anything else is an error that quotes
// the text as typed, trimmed.
TEST_P(StrToIntRow, AcceptsExactlyTheDecimalAndHexadecimalForms) {
  const ParseCase& c = GetParam();
  if (c.value) {
    EXPECT_EQ(StrToInt(c.text), *c.value);
    return;
  }
  // EXPECT_THROW alone would not show the message, so the exception is caught here and its text
  // compared. ADD_FAILURE does not throw, so a text wrongly accepted is reported with the value it
  // gave.
  try {
    const auto v = StrToInt(c.text);
    ADD_FAILURE() << "parsed as " << v;
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), NotAnInteger(c.shown));
  }
}

// GoogleTest wants parameter names that are unique and free of blanks, so the readable row names
// go through TestName first.
INSTANTIATE_TEST_SUITE_P(FieldText, StrToIntRow, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(FieldText, IntToStrShowsFourByteFieldsAsSignedDecimal) {
  EXPECT_EQ(mirut::IntToStr(0), "0");
  EXPECT_EQ(mirut::IntToStr(999), "999");
  EXPECT_EQ(mirut::IntToStr(-1), "-1");
  EXPECT_EQ(mirut::IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(mirut::IntToStr(INT32_MAX), "2147483647");
  // The cast keeps the 32 bits and changes only their reading: 2^31 becomes -2^31, and 2^32 - 1
  // becomes -1.
  EXPECT_EQ(mirut::IntToStr(static_cast<std::int32_t>(std::uint32_t{2147483648u})), "-2147483648");
  EXPECT_EQ(mirut::IntToStr(static_cast<std::int32_t>(std::uint32_t{4294967295u})), "-1");
}

TEST(FieldText, TrimDropsCodesBelow33AtBothEndsOnly) {
  // The length of 14 takes in the literal's own closing NUL, which must be trimmed along with the
  // blanks and control codes. The \x1f between the letters stays, since only the ends are cut.
  EXPECT_EQ(mirut::Trim(std::string("\x01 \t a \x1f b \r\n\x20", 14)), "a \x1f b");
  // The exclamation mark is code 33, the lowest one that is kept.
  EXPECT_EQ(mirut::Trim("!x!"), "!x!");
  EXPECT_EQ(mirut::Trim("\x7f" "x"), "\x7f" "x");
  // The full-width blank is made of bytes from 0x80 up. Trim has to compare them as unsigned
  // values, because as negative chars they would fall below 33 and be cut.
  EXPECT_EQ(mirut::Trim("　日付　"), "　日付　");
  EXPECT_EQ(mirut::Trim(" \n "), "");
}

// The limit is inclusive. The message is spelled out in full for each limit, so the test does not
// repeat the formatting it checks.
struct RangeCase {
  std::int32_t max;
  std::string message;
};

const RangeCase kRangeCases[] = {
    {999, "値が無効です。有効値は（0～999）です。"},
    {99999, "値が無効です。有効値は（0～99999）です。"},
    {12, "値が無効です。有効値は（0～12）です。"},
    {31, "値が無効です。有効値は（0～31）です。"},
    {10, "値が無効です。有効値は（0～10）です。"},
    {99999999, "値が無効です。有効値は（0～99999999）です。"},
    {99, "値が無効です。有効値は（0～99）です。"},
};

class RangeCheckRow : public ::testing::TestWithParam<RangeCase> {};

// Both ends of the range are accepted, the upper one with blanks around it. A refusal is returned
// as a result carrying message, caption and replacement text, not thrown.
TEST_P(RangeCheckRow, RejectsValuesOutsideZeroToMaxWithTheFieldsMessage) {
  const auto& [max, message] = GetParam();
  EXPECT_TRUE(mirut::CheckFieldRange("0", max).accepted);
  EXPECT_TRUE(mirut::CheckFieldRange(" " + std::to_string(max) + " ", max).accepted);
  // $FFFFFFFF parses to -1, so it is refused for being negative, not for being large. Adding one
  // to the limit cannot overflow for the limits listed.
  for (const std::string& text : std::vector<std::string>{std::to_string(max + 1), "-1", "$FFFFFFFF"}) {
    const auto check = mirut::CheckFieldRange(text, max);
    EXPECT_FALSE(check.accepted) << text;
    EXPECT_EQ(check.message, message);
    EXPECT_EQ(check.caption, "入力確認");
    // The replacement text is 0 whichever bound was broken, not the nearest limit.
    EXPECT_EQ(check.fieldText, "0");
  }
}

// The name comes from the limit alone, so each row needs a different one.
INSTANTIATE_TEST_SUITE_P(FieldText, RangeCheckRow, ::testing::ValuesIn(kRangeCases),
                         [](const auto& info) { return "UpTo" + std::to_string(info.param.max); });

// $C is 12, exactly the limit, and -0 counts as 0, so neither is refused for how it is written.
TEST(FieldText, RangeCheckTakesEveryFormOfAnInteger) {
  EXPECT_TRUE(mirut::CheckFieldRange("$C", 12).accepted);
  EXPECT_TRUE(mirut::CheckFieldRange("-0", 12).accepted);
}

// Text that is no integer leaves by exception, not as a refused range, so callers have two
// outcomes to handle. Empty text is such an error too and is not read as 0.
TEST(FieldText, RangeCheckPassesTheConversionErrorOn) {
  try {
    mirut::CheckFieldRange(" abc ", 999);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), NotAnInteger("abc"));
  }
  EXPECT_THROW(mirut::CheckFieldRange("", 99), EConvertError);
}

// The loaded value is unsigned: -1 stored in one byte comes back as 255, without its sign.
struct StoreCase {
  int width;
  std::int32_t value;
  std::string bytes;  // bytes 9 ... 14: the one before the field at 10, the field, those after
  std::uint32_t loaded;
};

// Only the low bytes are kept, lowest first. 300 is 0x12C, so one byte holds 2C, which is 44;
// 70000 is 0x11170, so two bytes hold 70 11 and load as 0x1170. The AA bytes around them must
// survive.
const StoreCase kStoreCases[] = {
    {1, 300, std::string("\xAA\x2C\xAA\xAA\xAA\xAA", 6), 44},
    {1, -1, std::string("\xAA\xFF\xAA\xAA\xAA\xAA", 6), 255},
    {2, 70000, std::string("\xAA\x70\x11\xAA\xAA\xAA", 6), 0x1170},
    {2, 1000, std::string("\xAA\xE8\x03\xAA\xAA\xAA", 6), 1000},
    {4, -1, std::string("\xAA\xFF\xFF\xFF\xFF\xAA", 6), 0xFFFFFFFFu},
    {4, 99999999, std::string("\xAA\xFF\xE0\xF5\x05\xAA", 6), 99999999},
};

class StoreRow : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreRow, TruncatesToTheFieldsWidthAndTouchesNothingElse) {
  const StoreCase& c = GetParam();
  mirut::TQevFileDump image;
  // The filler goes in before Offset is set. With Offset at 6, the field's position 4 then lands
  // on byte 10.
  for (int i = 0; i < 16; ++i) image.SetDataAsUChar(0xAA, i);
  image.Offset = 6;
  mirut::StoreField(image, 4, c.width, c.value);
  EXPECT_EQ(mirut::LoadField(image, 4, c.width), c.loaded);
  EXPECT_EQ(mirut::test::ImageBytes(image).substr(9, 6), c.bytes);
  // A store inside the image must not lengthen it.
  EXPECT_EQ(image.GetSize(), 16u);
}

// A minus sign is not allowed in a test name, so -1 in one byte is named 1BytesOfMinus1. Negating
// the value rules out INT32_MIN as a row, since that would overflow.
INSTANTIATE_TEST_SUITE_P(FieldText, StoreRow, ::testing::ValuesIn(kStoreCases), [](const auto& info) {
  const std::int32_t v = info.param.value;
  return std::to_string(info.param.width) + "BytesOf" + (v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v));
});
