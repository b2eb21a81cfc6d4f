// The registry export files of the POSIX placement store: every value type, UTF-8 and UTF-16,
// lines that cannot be read, repeated keys and values, and a round trip that reads the same.
#include "platform/posix/regfile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/param_name.h"

namespace rf = mirut::platform::regfile;

namespace {

// Feeds registry export text to rf::Parse and checks the Document it builds as well as the count
// of lines it had to drop. Other tests pass the parsed Document on to rf::Serialize and compare
// the written text, or what a second parse makes of it, with the first reading. Lookups often use
// another letter case than the text, since paths and names must match without regard to case. The
// last test builds its Document through MakeKey and SetDword instead of parsing one.
const std::string kHead = "Windows Registry Editor Version 5.00\r\n\r\n";
const std::string kUnit1 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1";

// UTF-16 of text that holds only ASCII and characters of the basic plane.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  // Handles ASCII and three-byte UTF-8 sequences: any byte from 0x80 up is taken as the lead of
  // three. For example 名, bytes E5 90 8D, gives 0x5000 | 0x400 | 0x0D = 0x540D.
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned cp;
    if (c < 0x80) {
      cp = c;
      i += 1;
    } else {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
      i += 3;
    }
    const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
    // 0x540D goes out as 0D 54 in little-endian order and as 54 0D in big-endian order. No mark is
    // added, so a caller that wants one puts it in front.
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

std::uint32_t Dword(const rf::Document& doc, const std::string& key, const std::string& name) {
  const rf::Key* k = doc.FindKey(key);
  const rf::Value* v = k ? k->Find(name) : nullptr;
  // A missing key, a missing value and a value of another type all give 0xDEADBEEF, which no test
  // here expects, so the comparison fails without a null pointer being followed.
  return v && v->type == rf::ValueType::Dword ? v->dword : 0xDEADBEEF;
}

}  // namespace

TEST(RegFile, ReadsEveryValueTypeOfAnExport) {
  // In the string a backslash escapes the character after it, so the decoded data is shorter than
  // what the file holds. The hex data runs on after a trailing backslash, and the indent of the
  // next line is not part of it.
  const std::string text = kHead + "[" + kUnit1 + "]\r\n"
      "\"Top\"=dword:000001ae\r\n"
      "\"Left\"=dword:ffffffff\r\n"
      "\"Width\"=\"2\\\\9\\\"7\"\r\n"
      "\"Height\"=hex:b3,00,\\\r\n  00,00\r\n"
      "@=hex(2):25,00\r\n";
  const rf::Parsed p = rf::Parse(text);
  EXPECT_EQ(p.dropped, 0u);
  const rf::Key* key = p.doc.FindKey("hkey_local_machine\\software\\qev\\mirut_e\\unit1");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->Values().size(), 5u);
  // 0x1ae is 256 + 160 + 14 = 430.
  EXPECT_EQ(key->Find("TOP")->dword, 430u);
  EXPECT_EQ(key->Find("Left")->dword, 0xffffffffu);
  EXPECT_EQ(key->Find("Width")->type, rf::ValueType::String);
  EXPECT_EQ(key->Find("Width")->data, "2\\9\"7");
  EXPECT_EQ(key->Find("Height")->type, rf::ValueType::Binary);
  // The length is passed because the data holds zero bytes, and a plain C string would end at the
  // first of them.
  EXPECT_EQ(key->Find("Height")->data, std::string("\xb3\0\0\0", 4));
  // The @ line sets the key's unnamed value, which is found under the empty name. Its hex(2) data
  // is kept as raw bytes of type Other, with the number in the brackets in kind, so that it can be
  // written back unchanged.
  EXPECT_EQ(key->Find("")->type, rf::ValueType::Other);
  EXPECT_EQ(key->Find("")->kind, 2u);
  EXPECT_EQ(key->Find("")->data, std::string("\x25\0", 2));
}

TEST(RegFile, ReadsUtf8AndUtf16OfEitherByteOrderWithOrWithoutAMark) {
  // The value name is not ASCII, so it is found only if the bytes were decoded with the right
  // width and byte order. The cases without a mark leave the parser nothing but the text itself to
  // tell the encoding by.
  const std::string utf8 = kHead + "[HKEY_LOCAL_MACHINE\\A]\r\n\"名前\"=dword:00000001\r\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-16LE with a mark, as Registry Editor exports", "\xFF\xFE" + Utf16(utf8, false)},
      {"UTF-16LE without a mark", Utf16(utf8, false)},
      {"UTF-16BE with a mark", "\xFE\xFF" + Utf16(utf8, true)},
      {"UTF-16BE without a mark", Utf16(utf8, true)},
  };
  for (const auto& c : cases) {
    const rf::Parsed p = rf::Parse(c.bytes);
    EXPECT_EQ(p.dropped, 0u) << c.what;
    EXPECT_EQ(Dword(p.doc, "HKEY_LOCAL_MACHINE\\A", "名前"), 1u) << c.what;
  }
}

namespace {

// Lines that cannot be read, each between two good sections, and how many lines each costs.
struct BadLines {
  const char* what;
  std::string lines;
  std::size_t dropped;
};

// The count is of logical lines: bad hex that spans three physical lines costs 1, because its
// continuations belong to it. A section line that is refused costs its value line as well, 2 in
// all, since that value must not fall into the section before it.
const BadLines kBadLines[] = {
    {"0x before the digits", "\"Width\"=dword:0x64\n", 1},
    {"nine digits", "\"Width\"=dword:123456789\n", 1},
    {"no digits", "\"Width\"=dword:\n", 1},
    {"not hex", "\"Width\"=dword:zz\n", 1},
    {"an unterminated name", "\"Width=dword:00000001\n", 1},
    {"an unterminated string", "\"Width\"=\"abc\n", 1},
    {"a bad byte", "\"Width\"=hex:64,0g\n", 1},
    {"a byte of three digits", "\"Width\"=hex:640\n", 1},
    {"an unknown type", "\"Width\"=qword:1\n", 1},
    {"a deleted value", "\"Width\"=-\n", 1},
    {"garbage", "\x01\x02 not a line of an export\n", 1},
    {"an unterminated section, whose values go nowhere", "[HKEY_LOCAL_MACHINE\\C\n\"Width\"=dword:00000001\n", 2},
    {"a deleted key and its values", "[-HKEY_LOCAL_MACHINE\\C]\n\"Width\"=dword:00000001\n", 2},
    {"bad hex continued over two lines", "\"Width\"=hex:zz,\\\n  01,\\\n  02\n", 1},
};

class RegFileBadLines : public ::testing::TestWithParam<BadLines> {};

}  // namespace

// One line that cannot be read costs that line only; what follows is read as usual.
TEST_P(RegFileBadLines, CostOnlyThemselves) {
  const BadLines& c = GetParam();
  const std::string before = "[" + kUnit1 + "]\n\"Top\"=dword:00000001\n";
  const std::string after = "[HKEY_LOCAL_MACHINE\\B]\n\"Left\"=dword:00000002\n";
  // The bad lines follow a good value of UNIT1, so a value wrongly accepted would land there and
  // raise its count above one.
  const rf::Parsed p = rf::Parse(kHead + before + c.lines + after);
  EXPECT_EQ(p.dropped, c.dropped);
  EXPECT_EQ(Dword(p.doc, kUnit1, "Top"), 1u);
  EXPECT_EQ(Dword(p.doc, "HKEY_LOCAL_MACHINE\\B", "Left"), 2u);
  EXPECT_EQ(p.doc.FindKey(kUnit1)->Values().size(), 1u);
  EXPECT_EQ(p.doc.FindKey("HKEY_LOCAL_MACHINE\\C"), nullptr);
}

// GoogleTest takes only letters, digits and underscores in these names and wants each to be
// unique, so the descriptions go through TestName.
INSTANTIATE_TEST_SUITE_P(RegFile, RegFileBadLines, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return mirut::test::TestName(info.param.what); });

TEST(RegFile, ReadsOnWithoutAHeaderOrAKeyAndSkipsComments) {
  const std::string before = "[" + kUnit1 + "]\n\"Top\"=dword:00000001\n";
  const std::string after = "[HKEY_LOCAL_MACHINE\\B]\n\"Left\"=dword:00000002\n";
  // No header, or a value before any key: read on all the same.
  rf::Parsed p = rf::Parse(before + after);
  // The missing header counts as one loss.
  EXPECT_EQ(p.dropped, 1u);
  EXPECT_EQ(Dword(p.doc, "HKEY_LOCAL_MACHINE\\B", "Left"), 2u);
  p = rf::Parse(kHead + "\"Width\"=dword:00000001\n" + before);
  // Here the header is present, and the one loss is the value that has no key to belong to.
  EXPECT_EQ(p.dropped, 1u);
  EXPECT_EQ(Dword(p.doc, kUnit1, "Top"), 1u);
  // Comments and blank lines are no loss.
  EXPECT_EQ(rf::Parse(kHead + "; a comment\n   \n" + before).dropped, 0u);
}

// As a registry import: a later section of a key adds to it, and a later value of a name
// replaces the earlier one. Written back, each key and each name is there once.
TEST(RegFile, ALaterSectionOrValueOfTheSameNameWinsAndIsWrittenOnce) {
  // The second UNIT1 section differs from the first in letter case only, and "left" changes from a
  // dword to a string, so a replacement must take over the type too.
  const std::string text = kHead +
      "[" + kUnit1 + "]\n\"Top\"=dword:00000001\n\"Left\"=dword:00000002\n\n"
      "[HKEY_LOCAL_MACHINE\\Other]\n\"Top\"=dword:00000009\n\n"
      "[hkey_local_machine\\software\\qev\\mirut_e\\unit1]\n\"TOP\"=dword:00000003\n\"Width\"=dword:00000004\n"
      "\"left\"=\"text\"\n";
  const rf::Parsed p = rf::Parse(text);
  EXPECT_EQ(p.dropped, 0u);
  ASSERT_EQ(p.doc.Keys().size(), 2u);
  const rf::Key& unit1 = p.doc.Keys()[0];
  EXPECT_EQ(unit1.Path(), kUnit1);
  ASSERT_EQ(unit1.Values().size(), 3u);
  EXPECT_EQ(unit1.Find("Top")->dword, 3u);
  EXPECT_EQ(unit1.Find("Left")->type, rf::ValueType::String);
  EXPECT_EQ(unit1.Find("Width")->dword, 4u);
  EXPECT_EQ(Dword(p.doc, "HKEY_LOCAL_MACHINE\\Other", "Top"), 9u);

  // The whole text is compared, which fixes the order and the spelling: a replaced value keeps the
  // place and the name of its first appearance, and lines end in a plain newline.
  EXPECT_EQ(rf::Serialize(p.doc),
            "Windows Registry Editor Version 5.00\n\n"
            "[" + kUnit1 + "]\n\"Top\"=dword:00000003\n\"Left\"=\"text\"\n\"Width\"=dword:00000004\n\n"
            "[HKEY_LOCAL_MACHINE\\Other]\n\"Top\"=dword:00000009\n\n");
}

// Whatever was read is written so that it reads the same, however awkward its data.
TEST(RegFile, WhatWasReadIsWrittenBackSoThatItReadsTheSame) {
  // Covers stray carriage returns before a line end, an escaped backslash right before the closing
  // quote, a name that contains =hex, empty binary data, and a path that itself ends in brackets,
  // where only the last bracket closes the section.
  const std::string text = kHead + "[HKEY_LOCAL_MACHINE\\A]\r\r\n"
      "\"ends in CR\"=hex:01,02\r\r\n"
      "\"next\"=dword:00000001\r\n"
      "\"ends in a backslash\"=\"C:\\\\\"\r\n"
      "\"after it\"=dword:00000002\r\n"
      "\"a=hex\\\\\"=\"looks like hex\\\\\"\r\n"
      "\"quote\\\"\"=\"\\\"\"\r\n"
      "\"empty\"=hex:\r\n"
      "\"qword\"=hex(b):01,02,03,04,05,06,07,08\r\n"
      "\"continued\"=hex:01,\\\r\r\n   02,\\\r\n  03\r\n"
      "[HKEY_LOCAL_MACHINE\\A\\]]]\r\n"
      "@=\"\"\r\n";
  // One input line of 910 characters, 11 for the name and type and 899 for the data. It joins the
  // section that text ends with, the one with the brackets in its path.
  std::string longBinary = "\"long\"=hex:";
  for (int i = 0; i < 300; ++i) {
    if (i) longBinary += ',';
    longBinary += i % 2 ? "ff" : "0a";
  }
  const rf::Parsed first = rf::Parse(text + longBinary + "\n");
  ASSERT_EQ(first.dropped, 0u);
  const std::string written = rf::Serialize(first.doc);
  const rf::Parsed again = rf::Parse(written);
  EXPECT_EQ(again.dropped, 0u) << written;
  // Writing must settle after one pass: a second parse and write gives the same bytes.
  EXPECT_EQ(rf::Serialize(again.doc), written);
  ASSERT_EQ(again.doc.Keys().size(), first.doc.Keys().size());
  for (std::size_t k = 0; k < first.doc.Keys().size(); ++k) {
    const rf::Key& a = first.doc.Keys()[k];
    const rf::Key& b = again.doc.Keys()[k];
    SCOPED_TRACE(a.Path());
    EXPECT_EQ(a.Path(), b.Path());
    EXPECT_EQ(a.Values().size(), b.Values().size());
    // The sizes are only expected to match, so the loop stops at the shorter list to stay in
    // range.
    for (std::size_t i = 0; i < std::min(a.Values().size(), b.Values().size()); ++i) {
      const rf::Value& x = a.Values()[i];
      const rf::Value& y = b.Values()[i];
      EXPECT_EQ(x.name, y.name);
      EXPECT_EQ(x.type, y.type) << x.name;
      EXPECT_EQ(x.dword, y.dword) << x.name;
      EXPECT_EQ(x.data, y.data) << x.name;
      EXPECT_EQ(x.kind, y.kind) << x.name;
    }
  }
  const rf::Key& a = *again.doc.FindKey("HKEY_LOCAL_MACHINE\\A");
  EXPECT_EQ(a.Find("ends in CR")->data, "\x01\x02");
  EXPECT_EQ(a.Find("next")->dword, 1u);
  EXPECT_EQ(a.Find("ends in a backslash")->data, "C:\\");
  EXPECT_EQ(a.Find("after it")->dword, 2u);
  EXPECT_EQ(a.Find("a=hex\\")->data, "looks like hex\\");
  EXPECT_EQ(a.Find("quote\"")->data, "\"");
  EXPECT_EQ(a.Find("continued")->data, "\x01\x02\x03");
  const rf::Key* odd = again.doc.FindKey("HKEY_LOCAL_MACHINE\\A\\]]");
  ASSERT_NE(odd, nullptr);
  ASSERT_NE(odd->Find("long"), nullptr);
  EXPECT_EQ(odd->Find("long")->data.size(), 300u);
  std::size_t longest = 0;
  // Relies on each line, the last included, ending in a newline, which is not counted in the
  // length.
  for (std::size_t start = 0; start < written.size();) {
    const std::size_t end = written.find('\n', start);
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  EXPECT_LE(longest, 80u) << "long data goes on over continuation lines";
}

TEST(RegFile, MakesParentsOnce) {
  rf::Document doc;
  doc.MakeKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT2").SetDword("Top", 0x80000000u);
  doc.MakeKey("hkey_local_machine\\software\\qev\\mirut_e\\unit2").SetDword("top", 5);
  doc.MakeKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT3");
  // SOFTWARE, QEV, MIRUT_E, UNIT2 and UNIT3: each parent comes before its child, the parents are
  // shared, and the root name gets no entry of its own.
  ASSERT_EQ(doc.Keys().size(), 5u);
  EXPECT_EQ(doc.Keys()[0].Path(), "HKEY_LOCAL_MACHINE\\SOFTWARE");
  EXPECT_EQ(doc.Keys()[3].Path(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT2");
  ASSERT_EQ(doc.Keys()[3].Values().size(), 1u);
  EXPECT_EQ(doc.Keys()[3].Values()[0].name, "Top");
  EXPECT_EQ(doc.Keys()[3].Values()[0].dword, 5u);
  EXPECT_TRUE(doc.HasKeyOrChild("HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV"));
  // QE is the start of the text QEV but not a whole path component, so it must not match.
  EXPECT_FALSE(doc.HasKeyOrChild("HKEY_LOCAL_MACHINE\\SOFTWARE\\QE"));
}
