// The binder of a window's rows against an image in memory, shown in a view that holds texts.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/qevfileio.h"
#include "savefile/field_binder.h"
#include "support/image.h"
#include "support/save_bytes.h"

using mirut::FieldBinder;
using mirut::TQevFileDump;
using mirut::test::Fill;
using mirut::test::ImageBytes;
using mirut::test::PatternBytes;
using mirut::test::PutLE;
namespace layout = mirut::layout;

namespace {

struct Shown final : mirut::FieldView {
  explicit Shown(std::size_t rows) : texts(rows, "0"), choices(rows, -1) {}
  std::string Text(std::size_t row) const override { return texts[row]; }
  void ShowText(std::size_t row, const std::string& text) override { texts[row] = text; }
  int Choice(std::size_t row) const override { return choices[row]; }
  void ShowChoice(std::size_t row, int index) override { choices[row] = index; }

  std::vector<std::string> texts;
  std::vector<int> choices;
};

FieldBinder StatusRows() { return FieldBinder({layout::kCharacterFields, layout::kPurseFields}); }

constexpr std::size_t kNanette = mirut::test::kBlockOf[1];  // the second character's block

}  // namespace

// A block's rows are read at the block given, the calendar and purse where they always are, each
// as wide as its row; a 4-byte value from 2^31 up shows negative.
TEST(FieldBinder, LoadReadsEachRowAtItsBlockOrItsOwnPlace) {
  std::string bytes = PatternBytes(layout::kMinimumFileSize);
  PutLE(bytes, kNanette, 1, 1);
  PutLE(bytes, kNanette + 4, 2, 0xBEEF);
  PutLE(bytes, kNanette + 32, 4, 0x80000001u);
  PutLE(bytes, 4016, 1, 200);
  PutLE(bytes, 4040, 4, 12345678);
  TQevFileDump image;
  Fill(image, bytes);
  const FieldBinder rows = StatusRows();
  Shown shown(rows.size());
  rows.Load(image, kNanette, shown);

  EXPECT_EQ(shown.choices[rows.Find("ComboBox1")], 1);
  EXPECT_EQ(shown.texts[rows.Find("Edit1")], "48879");
  EXPECT_EQ(shown.texts[rows.Find("Edit6")], "-2147483647");
  EXPECT_EQ(shown.texts[rows.Find("Edit12")], "200");
  EXPECT_EQ(shown.texts[rows.Find("Edit14")], "12345678");
  EXPECT_EQ(rows.Find("Edit15"), FieldBinder::npos);
}

// The rows before the bad text are in the image, the one with it and those after it are not.
TEST(FieldBinder, AStoreStopsAtTheFirstTextThatIsNotAnInteger) {
  const std::string bytes = PatternBytes(layout::kMinimumFileSize);
  TQevFileDump image;
  Fill(image, bytes);
  const FieldBinder rows = StatusRows();
  Shown shown(rows.size());
  shown.texts.assign(shown.texts.size(), std::string(1, '7'));
  shown.choices[0] = 1;
  const std::size_t bad = rows.Find("Edit5");
  shown.texts[bad] = "7x";

  EXPECT_THROW(rows.Store(image, kNanette, shown), mirut::EConvertError);

  std::string expected = bytes;
  PutLE(expected, kNanette, 1, 1);
  for (std::size_t row = 1; row < bad; ++row) {
    const layout::Field& f = rows.Row(row);
    PutLE(expected, kNanette + f.position, f.width, 7);
  }
  EXPECT_EQ(ImageBytes(image), expected);
}

// A flag byte that is none of the entries shows none, and a list showing none leaves it as it was.
TEST(FieldBinder, AChoiceOfNoEntryLeavesItsByte) {
  for (const std::uint32_t flag : {0u, 1u, 2u, 255u}) {
    SCOPED_TRACE(flag);
    std::string bytes(layout::kMinimumFileSize, '\0');
    PutLE(bytes, kNanette, 1, flag);
    TQevFileDump image;
    Fill(image, bytes);
    const FieldBinder rows = StatusRows();
    Shown shown(rows.size());
    rows.Load(image, kNanette, shown);
    EXPECT_EQ(shown.choices[0], flag < 2 ? static_cast<int>(flag) : -1);
    rows.Store(image, kNanette, shown);
    EXPECT_EQ(ImageBytes(image), bytes);
  }
}
