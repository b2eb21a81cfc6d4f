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

using mirut::EConvertError;
using mirut::StrToInt;

namespace {

struct ParseCase {
  std::string text;
  std::optional<std::int32_t> value;  // nullopt: not an integer
  std::string shown = {};             // the text the error message quotes
};

// The message quotes the text as it was typed.
std::string NotAnInteger(const std::string& trimmed) {
  return "'" + trimmed + "' は整数ではありません";
}

}  // namespace

TEST(FieldText, StrToIntAcceptsExactlyTheDecimalAndHexadecimalForms) {
  const std::vector<ParseCase> cases = {
      {"12", 12},
      {"+12", 12},
      {"$C", 12},
      {"$c", 12},
      {"xC", 12},
      {"XC", 12},
      {"0xC", 12},
      {"0Xc", 12},
      {" 12 ", 12},
      {"\t\r\n12\x01\x1f", 12},
      {"-0", 0},
      {"0", 0},
      {"007", 7},
      {"-007", -7},
      {"$0000000000C", 12},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"0xffffffff", -1},
      {"2147483648", std::nullopt, "2147483648"},
      {"-2147483649", std::nullopt, "-2147483649"},
      {"99999999999999999999", std::nullopt, "99999999999999999999"},
      {"$100000000", std::nullopt, "$100000000"},
      {"-$C", std::nullopt, "-$C"},
      {"+$C", std::nullopt, "+$C"},
      {"-0x1", std::nullopt, "-0x1"},
      {"0x-1", std::nullopt, "0x-1"},
      {"$ C", std::nullopt, "$ C"},
      {"１２", std::nullopt, "１２"},
      // the full-width blank is not below code 33
      {"　12　", std::nullopt, "　12　"},
      {"", std::nullopt, ""},
      {"   ", std::nullopt, ""},
      {std::string("\0\0", 2), std::nullopt, ""},
      {"x", std::nullopt, "x"},
      {"0x", std::nullopt, "0x"},
      {"$", std::nullopt, "$"},
      {"+", std::nullopt, "+"},
      {"-", std::nullopt, "-"},
      {"12a", std::nullopt, "12a"},
      {"1 2", std::nullopt, "1 2"},
      {"00x1", std::nullopt, "00x1"},
      {"$G", std::nullopt, "$G"},
      {" abc ", std::nullopt, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text: [" + c.text + "]");
    if (c.value) {
      EXPECT_EQ(StrToInt(c.text), *c.value);
      continue;
    }
    try {
      const auto v = StrToInt(c.text);
      ADD_FAILURE() << "parsed as " << v;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), NotAnInteger(c.shown));
    }
  }
}

TEST(FieldText, IntToStrShowsFourByteFieldsAsSignedDecimal) {
  EXPECT_EQ(mirut::IntToStr(0), "0");
  EXPECT_EQ(mirut::IntToStr(999), "999");
  EXPECT_EQ(mirut::IntToStr(-1), "-1");
  EXPECT_EQ(mirut::IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(mirut::IntToStr(INT32_MAX), "2147483647");
  EXPECT_EQ(mirut::IntToStr(static_cast<std::int32_t>(std::uint32_t{2147483648u})), "-2147483648");
  EXPECT_EQ(mirut::IntToStr(static_cast<std::int32_t>(std::uint32_t{4294967295u})), "-1");
}

TEST(FieldText, TrimDropsCodesBelow33AtBothEndsOnly) {
  EXPECT_EQ(mirut::Trim(std::string("\x01 \t a \x1f b \r\n\x20", 14)), "a \x1f b");
  EXPECT_EQ(mirut::Trim("!x!"), "!x!");
  EXPECT_EQ(mirut::Trim("\x7f" "x"), "\x7f" "x");
  EXPECT_EQ(mirut::Trim("　日付　"), "　日付　");
  EXPECT_EQ(mirut::Trim(" \n "), "");
}

TEST(FieldText, RangeCheckRejectsValuesOutsideZeroToMaxWithTheFieldsMessage) {
  const std::vector<std::pair<std::int32_t, std::string>> maxima = {
      {999, "値が無効です。有効値は（0～999）です。"},
      {99999, "値が無効です。有効値は（0～99999）です。"},
      {12, "値が無効です。有効値は（0～12）です。"},
      {31, "値が無効です。有効値は（0～31）です。"},
      {10, "値が無効です。有効値は（0～10）です。"},
      {99999999, "値が無効です。有効値は（0～99999999）です。"},
      {99, "値が無効です。有効値は（0～99）です。"},
  };
  for (const auto& [max, message] : maxima) {
    SCOPED_TRACE(message);
    EXPECT_TRUE(mirut::CheckFieldRange("0", max).accepted);
    EXPECT_TRUE(mirut::CheckFieldRange(" " + std::to_string(max) + " ", max).accepted);
    for (const std::string& text : std::vector<std::string>{std::to_string(max + 1), "-1", "$FFFFFFFF"}) {
      const auto check = mirut::CheckFieldRange(text, max);
      EXPECT_FALSE(check.accepted) << text;
      EXPECT_EQ(check.message, message);
      EXPECT_EQ(check.caption, "入力確認");
      EXPECT_EQ(check.fieldText, "0");
    }
  }
  EXPECT_TRUE(mirut::CheckFieldRange("$C", 12).accepted);
  EXPECT_TRUE(mirut::CheckFieldRange("-0", 12).accepted);
}

TEST(FieldText, RangeCheckPassesTheConversionErrorOn) {
  try {
    mirut::CheckFieldRange(" abc ", 999);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), NotAnInteger("abc"));
  }
  EXPECT_THROW(mirut::CheckFieldRange("", 99), EConvertError);
}

TEST(FieldText, StoringTruncatesToTheFieldsWidthAndTouchesNothingElse) {
  struct Case {
    int width;
    std::int32_t value;
    std::string bytes;  // bytes 9 ... 14: the one before the field at 10, the field, those after
    std::uint32_t loaded;
  };
  const Case cases[] = {
      {1, 300, std::string("\xAA\x2C\xAA\xAA\xAA\xAA", 6), 44},
      {1, -1, std::string("\xAA\xFF\xAA\xAA\xAA\xAA", 6), 255},
      {2, 70000, std::string("\xAA\x70\x11\xAA\xAA\xAA", 6), 0x1170},
      {2, 1000, std::string("\xAA\xE8\x03\xAA\xAA\xAA", 6), 1000},
      {4, -1, std::string("\xAA\xFF\xFF\xFF\xFF\xAA", 6), 0xFFFFFFFFu},
      {4, 99999999, std::string("\xAA\xFF\xE0\xF5\x05\xAA", 6), 99999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " bytes of " + std::to_string(c.value));
    mirut::TQevFileDump image;
    for (int i = 0; i < 16; ++i) image.SetDataAsUChar(0xAA, i);
    image.Offset = 6;
    mirut::StoreField(image, 4, c.width, c.value);
    EXPECT_EQ(mirut::LoadField(image, 4, c.width), c.loaded);
    EXPECT_EQ(mirut::test::ImageBytes(image).substr(9, 6), c.bytes);
    EXPECT_EQ(image.GetSize(), 16u);
  }
}
