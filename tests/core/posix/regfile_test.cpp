#include "platform/posix/regfile.h"

#include <gtest/gtest.h>

namespace rf = mirut::platform::regfile;

TEST(RegFile, ReadsEveryValueTypeOfAnExport) {
  const std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\r\n"
      "\"Top\"=dword:000001ae\r\n"
      "\"Left\"=dword:ffffffff\r\n"
      "\"Width\"=\"297\"\r\n"
      "\"Height\"=hex:b3,00,\\\r\n  00,00\r\n"
      "@=hex(2):25,00\r\n";
  auto doc = rf::Parse(text);
  ASSERT_TRUE(doc);
  rf::Key* key = doc->FindKey("hkey_local_machine\\software\\qev\\mirut_e\\unit1");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->values.size(), 5u);
  EXPECT_EQ(rf::FindValue(*key, "TOP")->dword, 430u);
  EXPECT_EQ(rf::FindValue(*key, "Left")->dword, 0xffffffffu);
  EXPECT_EQ(rf::FindValue(*key, "Width")->type, rf::ValueType::String);
  EXPECT_EQ(rf::FindValue(*key, "Height")->type, rf::ValueType::Binary);
  EXPECT_EQ(rf::FindValue(*key, "Height")->data, "hex:b3,00,00,00");
  EXPECT_EQ(rf::FindValue(*key, "")->type, rf::ValueType::Other);
}

TEST(RegFile, ReadsTheUtf16ExportOfRegistryEditor) {
  const std::string utf8 = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"名前\"=dword:00000001\r\n";
  // Only ASCII and BMP characters occur; encode by hand.
  std::u16string u16;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char16_t cp;
    if (c < 0x80) { cp = c; i += 1; }
    else { cp = static_cast<char16_t>(((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F)); i += 3; }
    u16 += cp;
  }
  std::string bytes = "\xFF\xFE";
  for (char16_t u : u16) { bytes += static_cast<char>(u & 0xFF); bytes += static_cast<char>(u >> 8); }
  auto doc = rf::Parse(bytes);
  ASSERT_TRUE(doc);
  EXPECT_EQ(rf::FindValue(*doc->FindKey("HKEY_LOCAL_MACHINE\\A"), "名前")->dword, 1u);
}

TEST(RegFile, RejectsTextThatIsNotAnExport) {
  for (const char* text : {"", "garbage\n", "REGEDIT4\n\"Top\"=dword:1\n",
                           "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\n",
                           "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"Top\"=dword:123456789\n",
                           "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"Top\"=dword:zz\n",
                           "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n\"Top=dword:1\n"}) {
    EXPECT_FALSE(rf::Parse(text)) << text;
  }
}

TEST(RegFile, MakesParentsAndRoundTrips) {
  rf::Document doc;
  rf::Key& k = doc.MakeKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT2");
  doc.SetDword(k, "Top", 0x80000000u);
  doc.SetDword(*doc.FindKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT2"), "top", 5);
  ASSERT_EQ(doc.keys.size(), 4u);
  EXPECT_EQ(doc.keys[0].path, "HKEY_LOCAL_MACHINE\\SOFTWARE");
  EXPECT_EQ(doc.keys[3].values.size(), 1u);
  const std::string text = rf::Serialize(doc);
  EXPECT_NE(text.find("\"Top\"=dword:00000005"), std::string::npos) << text;
  auto again = rf::Parse(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(rf::Serialize(*again), text);
  EXPECT_TRUE(again->HasKeyOrChild("HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV"));
  EXPECT_FALSE(again->HasKeyOrChild("HKEY_LOCAL_MACHINE\\SOFTWARE\\QE"));
}
