// The save image: byte order and addressing of the accessors, growth, and the failures of
// reading and writing that every platform produces the same way.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "components/qevfileio.h"
#include "savefile/field_access.h"
#include "text/fieldtext.h"
#include "savefile/layout.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::TQevFileDump;

namespace {

// An image of n zero bytes, made through the component as an editor would reach it.
void Zeroes(TQevFileDump& image, int n) {
  // Positions are relative to Offset, so it must be zero for n - 1 to be the last byte of the
  // image.
  image.Offset = 0;
  // One write at the last position lengthens an empty image to n bytes, with zeros before it. It
  // needs n of at least 1: with 0 the position is -1 and nothing is written. Bytes already in the
  // image would not be cleared.
  image.SetDataAsUChar(0, n - 1);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  // The bytes are taken as unsigned because a negative char would give a negative index into
  // digits. For example 0xBE splits into 11 and 14 and prints as BE.
  for (const unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

}  // namespace

TEST(QevFileDump, StartsEmptyWithItsPropertiesAtTheirInitialValues) {
  TQevFileDump image;
  EXPECT_EQ(image.FileName, "");
  EXPECT_EQ(image.Offset, 0);
  EXPECT_EQ(image.ErrMsg, "");
  EXPECT_EQ(image.GetSize(), 0u);
}

namespace {

// One row of the accessor table. The functions are plain pointers, so the lambdas in the rows
// cannot capture anything. A 64-bit result holds both 4294967295 and negative values without loss;
// the float rows return 1 when the comparison holds.
struct AccessorCase {
  const char* what;
  std::int32_t offset;
  int position;
  void (*set)(TQevFileDump&, int);
  std::int64_t (*get)(TQevFileDump&, int);  // the value read back
  std::string bytes;                        // expected at offset + position
  std::int64_t readBack;
};

// Stored low byte first, 0xC0490FDB becomes DB 0F 49 C0. Several rows share this write and differ
// only in the accessor that reads it back.
void MinusPi(TQevFileDump& d, int p) { d.SetDataAsUInt(0xC0490FDBu, p); }
const std::string kMinusPiBytes = "\xDB\x0F\x49\xC0";

// Expected bytes that contain a zero are built with an explicit length, since a string made from
// the bare literal would end at the first zero. In the rows that read a part of -pi, p + 2 picks
// the bytes 49 C0, which is -16311 as a Short, and p + 3 picks C0, which is -64 as a Char.
const AccessorCase kAccessorRows[] = {
    {"UShort 0x1234", 8400, 4, [](TQevFileDump& d, int p) { d.SetDataAsUShort(0x1234, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsUShort(p); }, "\x34\x12", 0x1234},
    {"UInt FFFFFFFF", 9600, 32, [](TQevFileDump& d, int p) { d.SetDataAsUInt(0xFFFFFFFFu, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsUInt(p); }, "\xFF\xFF\xFF\xFF",
     4294967295},
    {"UInt 12345678", 4040, 0, [](TQevFileDump& d, int p) { d.SetDataAsUInt(0x12345678u, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsUInt(p); }, "\x78\x56\x34\x12",
     0x12345678},
    {"UChar at 4016+4", 4016, 4, [](TQevFileDump& d, int p) { d.SetDataAsUChar(0xAB, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsUChar(p); }, "\xAB", 0xAB},
    {"Int minus 2", 100, 0, [](TQevFileDump& d, int p) { d.SetDataAsInt(-2, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsInt(p); }, "\xFE\xFF\xFF\xFF", -2},
    {"Long INT_MIN", 100, 8, [](TQevFileDump& d, int p) { d.SetDataAsLong(INT32_MIN, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsLong(p); }, std::string("\x00\x00\x00\x80", 4),
     INT32_MIN},
    {"Short minus 32768", 0, 0, [](TQevFileDump& d, int p) { d.SetDataAsShort(-32768, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsShort(p); }, std::string("\x00\x80", 2),
     -32768},
    {"Char minus 1", 0, 9641, [](TQevFileDump& d, int p) { d.SetDataAsChar(-1, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsChar(p); }, "\xFF", -1},
    {"Float one", 200, 4, [](TQevFileDump& d, int p) { d.SetDataAsFloat(1.0f, p); },
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsFloat(p) == 1.0f; },
     std::string("\x00\x00\x80\x3F", 4), 1},
    // -pi as an IEEE single, written as an unsigned integer.
    {"UInt bits read as Float", 300, 0, MinusPi,
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsFloat(p) == -3.14159265f; }, kMinusPiBytes, 1},
    {"UInt bits read as Long", 300, 0, MinusPi,
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsLong(p); }, kMinusPiBytes,
     static_cast<std::int32_t>(0xC0490FDBu)},
    {"the high half read as Short", 300, 0, MinusPi,
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsShort(p + 2); }, kMinusPiBytes,
     static_cast<std::int16_t>(0xC049)},
    {"the top byte read as Char", 300, 0, MinusPi,
     [](TQevFileDump& d, int p) -> std::int64_t { return d.GetDataAsChar(p + 3); }, kMinusPiBytes,
     static_cast<std::int8_t>(0xC0)},
};

class AccessorRow : public ::testing::TestWithParam<AccessorCase> {};

}  // namespace

// Each write lands little-endian at Offset + position, touches nothing around it and reads back
// with its sign; bytes written through one accessor read through the others as the same bits.
TEST_P(AccessorRow, AccessorsAreLittleEndianAtOffsetPlusPosition) {
  const AccessorCase& c = GetParam();
  TQevFileDump image;
  Zeroes(image, mirut::layout::kMinimumFileSize);
  image.Offset = c.offset;
  c.set(image, c.position);
  EXPECT_EQ(c.get(image, c.position), c.readBack);
  std::string expected(mirut::layout::kMinimumFileSize, '\0');
  // As many bytes are replaced as are inserted, so the expected length stays the same. Comparing
  // the whole image then catches a stray byte anywhere as well as unwanted growth.
  expected.replace(static_cast<std::size_t>(c.offset + c.position), c.bytes.size(), c.bytes);
  EXPECT_EQ(ImageBytes(image), expected);
  EXPECT_EQ(image.Offset, c.offset);
  EXPECT_EQ(image.ErrMsg, "");
}

// The names come from the what texts, and GoogleTest needs them to be unique within the suite, so
// a new row needs a text of its own.
INSTANTIATE_TEST_SUITE_P(QevFileDump, AccessorRow, ::testing::ValuesIn(kAccessorRows),
                         [](const auto& info) { return TestName(info.param.what); });

// Offset + position is formed without overflow; what lies before the image's start is never
// read or written, whole values only.
TEST(QevFileDump, EffectivePositionsBelowZeroReadZeroAndWriteNothing) {
  struct Case {
    std::int32_t offset;
    int position;
  };
  // The sums are -1, -2, -1, -4294967296 and -1. At -2 a four-byte value would reach into bytes 0
  // and 1 of the image, yet it must read as zero and write nothing. The fourth sum would wrap to 0
  // in 32 bits and hit the start of the image.
  const Case cases[] = {{0, -1}, {-4, 2}, {4016, -4017}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " + " + std::to_string(c.position));
    TQevFileDump image;
    // With every byte at FF, both a read that reaches the image and a zero written into it become
    // visible.
    image.SetDataAsUInt(0xFFFFFFFFu, 0);
    image.Offset = c.offset;
    EXPECT_EQ(image.GetDataAsUInt(c.position), 0u);
    EXPECT_EQ(image.GetDataAsUChar(c.position), 0u);
    image.SetDataAsUInt(0, c.position);
    image.SetDataAsUChar(0, c.position);
    image.SetDataAsUShort(0, c.position);
    EXPECT_EQ(ImageBytes(image), "\xFF\xFF\xFF\xFF");
    EXPECT_EQ(image.ErrMsg, "");
  }
}

TEST(QevFileDump, WritesPastTheEndLengthenTheImageWithZeroBytesBetween) {
  TempDir dir;
  TQevFileDump image;
  image.SetDataAsUChar(0x11, 0);
  image.Offset = 8;
  image.SetDataAsUShort(0xBEEF, 2);
  // The value starts at 8 + 2 = 10 and takes two bytes, so the image ends at 12 and bytes 1 to 9
  // are filled with zeros.
  EXPECT_EQ(image.GetSize(), 12u);
  EXPECT_EQ(Hex(ImageBytes(image)), "11 00 00 00 00 00 00 00 00 00 EF BE");
  image.SetDataAsUInt(0x01020304, 2);  // overlaps the end: only the missing bytes are added
  EXPECT_EQ(Hex(ImageBytes(image)), "11 00 00 00 00 00 00 00 00 00 04 03 02 01");

  image.FileName = dir.File("MIRUT01.DAT");
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  EXPECT_EQ(Hex(ReadAll(image.FileName)), "11 00 00 00 00 00 00 00 00 00 04 03 02 01");
}

TEST(QevFileDump, GettersPartlyPastTheEndCountTheMissingBytesAsZero) {
  TQevFileDump image;
  image.SetDataAsUChar(0x01, 0);
  image.SetDataAsUChar(0x02, 1);
  image.SetDataAsUChar(0x03, 2);
  EXPECT_EQ(image.GetDataAsUInt(0), 0x030201u);
  // Only bytes 1 and 2 exist from here on, 02 and 03; the two missing ones count as the high zero
  // bytes, which gives 0x0302.
  EXPECT_EQ(image.GetDataAsUInt(1), 0x0302u);
  EXPECT_EQ(image.GetDataAsUShort(2), 0x03u);
  EXPECT_EQ(image.GetDataAsUInt(3), 0u);
  image.Offset = INT32_MAX;
  // The sum is 4294967294, which would be -2 if it wrapped in 32 bits. Formed in full it lies far
  // past the end and reads as zero.
  EXPECT_EQ(image.GetDataAsUInt(INT32_MAX), 0u);
  EXPECT_EQ(image.GetSize(), 3u);  // reading never lengthens
}

// The editors' whole cycle on a save: load, read every field as text, store it back, write.
TEST(QevFileDump, LoadingAndWritingBackEveryFieldKeepsEveryByte) {
  namespace layout = mirut::layout;
  TempDir dir;
  // The 100 bytes beyond the minimum size show that a longer file is neither cut nor altered at
  // its tail.
  const std::string original = PatternBytes(layout::kMinimumFileSize + 100);
  WriteAll(dir.File("MIRUT01.DAT"), original);

  TQevFileDump image;
  image.FileName = dir.File("MIRUT01.DAT");
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  ASSERT_EQ(image.GetSize(), original.size());
  // Each field passes through signed 32-bit text, so a loaded 0xFFFFFFFF travels as -1 and must
  // come back as the same bits. The position counts from Offset, so the caller has to set that
  // before each call.
  auto cycle = [&image](const layout::Field& f) {
    const std::string text = mirut::IntToStr(static_cast<std::int32_t>(mirut::LoadField(image, f.position, f.width)));
    mirut::StoreField(image, f.position, f.width, mirut::StrToInt(text));
  };
  for (const auto& character : layout::kCharacters) {
    image.Offset = character.base;
    for (const auto& f : layout::kCharacterFields) cycle(f);
    for (const auto& f : layout::kPurseFields) {
      // This moves Offset away from the character's base, so the purse loop has to come after the
      // character fields. The next character sets its own base again.
      image.Offset = f.base;
      cycle(f);
    }
  }
  for (const auto& f : layout::kJewels) {
    image.Offset = f.base;
    cycle(f);
  }
  for (const auto& f : layout::kItems) {
    image.Offset = f.base;
    cycle(f);
  }
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  // The files are compared inside EXPECT_TRUE, so a failure does not print their whole contents.
  EXPECT_TRUE(ReadAll(image.FileName) == original);
  EXPECT_EQ(image.ErrMsg, "");
}

TEST(QevFileDump, ZeroByteFileReadsAsAnEmptyImageAndWritesBackEmpty) {
  TempDir dir;
  WriteAll(dir.File("empty.dat"), "");
  TQevFileDump image;
  image.SetDataAsUInt(0x12345678, 0);  // the empty file must replace this
  image.FileName = dir.File("empty.dat");
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  EXPECT_EQ(image.GetSize(), 0u);
  EXPECT_EQ(image.GetDataAsUInt(0), 0u);

  // The target starts with content, so writing the empty image must truncate it rather than do
  // nothing. Changing FileName leaves the image just read as it is.
  WriteAll(dir.File("was_full.dat"), "old content");
  image.FileName = dir.File("was_full.dat");
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  EXPECT_TRUE(std::filesystem::exists(image.FileName));
  EXPECT_EQ(std::filesystem::file_size(image.FileName), 0u);
}

// The texts name the file exactly as FileName holds it, blanks included; a failure leaves the
// image as it was, and a later success leaves the message in place.
TEST(QevFileDump, FailuresReportTheFileLayerTextsAndKeepTheImage) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("folder.dat"));
  struct Case {
    std::string name;
    bool write;
    std::string message;
  };
  // The blank at the end belongs to the name. A file layer that trimmed it would put a different
  // name into the message.
  const std::string missing = dir.File("missing.dat ");
  const std::string noFolder = dir.File("no/such/folder/MIRUT01.DAT");
  const std::vector<Case> cases = {
      {"", false, CannotOpen("")},
      {"", true, CannotCreate("")},
      {missing, false, CannotOpen(missing)},
      {noFolder, true, CannotCreate(noFolder)},
      {dir.File("folder.dat"), false, CannotOpen(dir.File("folder.dat"))},
      {dir.File("folder.dat"), true, CannotCreate(dir.File("folder.dat"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TQevFileDump image;
    // Each row starts with a small known image, stored as FE CA, so that a failed read which
    // cleared or resized it would show.
    image.SetDataAsUShort(0xCAFE, 0);
    image.FileName = c.name;
    // Only the chosen operation runs. The same folder or empty name gives the open message when
    // read and the create message when written.
    EXPECT_FALSE(c.write ? image.WriteFile() : image.ReadFile());
    EXPECT_EQ(image.ErrMsg, c.message);
    EXPECT_EQ(image.FileName, c.name);
    EXPECT_EQ(ImageBytes(image), "\xFE\xCA");
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.dat")));
  EXPECT_FALSE(std::filesystem::exists(missing));

  TQevFileDump image;
  image.FileName = missing;
  ASSERT_FALSE(image.ReadFile());
  image.FileName = dir.File("fine.dat");
  WriteAll(image.FileName, "ok");
  ASSERT_TRUE(image.ReadFile());
  ASSERT_TRUE(image.WriteFile());
  // The message still tells of the first failure after two successes, so a caller must judge by
  // the return value and not by whether ErrMsg is empty.
  EXPECT_EQ(image.ErrMsg, CannotOpen(missing));
}
