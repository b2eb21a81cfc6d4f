// mirut_cli as scripts and players run it: a process of its own, its output, its exit status and
// what it leaves on disk (the save, its .BAK, the backup history).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli_fixture.h"
#include "components/backup_history.h"
#include "savefile/layout.h"
#include "support/image.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

namespace mirut::test {
namespace {

// The fields as the save's format has them, written down apart from the program's tables: key,
// absolute offset, width, largest value the editors accept.
struct Expected {
  // The name dump gives the field and set takes to the left of the equals sign.
  std::string key;
  // Counted in bytes from the start of the file, not from the character's block.
  std::int32_t offset;
  // 1, 2 or 4 bytes. The fields lie at least 4 bytes apart, so a narrow field leaves bytes beside
  // it that a write must not touch.
  int width;
  // The maximum dump reports. It does not bound what the bytes on disk may hold, since dump also
  // shows stored values above it.
  std::int32_t max;
};

// Builds the list in the order dump must print it, because the dump test compares row by row by
// index. It comes to 4 × 10 character fields, 5 hero fields, 16 jewels and 36 items, 97 in all.
std::vector<Expected> ExpectedFields() {
  std::vector<Expected> fields;
  const char* characters[] = {"marie", "nanette", "sophia", "hero"};
  // Name, offset within the character's block, width, maximum. The order is that of the dump, not
  // of the bytes: agility at 40 comes before potency at 36.
  const std::tuple<const char*, int, int, int> block[] = {
      {"appear", 0, 1, 1},   {"hp", 4, 2, 999},      {"hp_max", 8, 2, 999},  {"trust", 24, 2, 999},
      {"agility", 40, 2, 999}, {"potency", 36, 2, 999}, {"exp", 32, 4, 99999}, {"wisdom", 12, 2, 999},
      {"holiness", 16, 2, 999}, {"victory", 20, 2, 999},
  };
  // Blocks are 400 bytes apart from 8400, so sophia.trust (c = 2) is at 8400 + 800 + 24 = 9224.
  // The field reaching furthest is hero.agility, 2 bytes at 9640, which is why a whole save needs
  // 9,642 bytes.
  for (int c = 0; c < 4; ++c)
    for (const auto& [name, at, width, max] : block)
      fields.push_back({std::string(characters[c]) + "." + name, 8400 + 400 * c + at, width, max});
  // These exist for the hero alone and lie outside the character blocks, far below 8400.
  fields.push_back({"hero.month", 4004, 1, 12});
  fields.push_back({"hero.day", 4008, 1, 31});
  fields.push_back({"hero.actions", 4016, 1, 10});
  fields.push_back({"hero.actions_max", 4020, 1, 10});
  fields.push_back({"hero.money", 4040, 4, 99999999});
  const char* jewels[] = {"amethyst", "aquamarine", "obsidian", "jade", "emerald", "sapphire",
                          "garnet", "agate", "amber", "onyx", "lapis_lazuli", "opal",
                          "crystal", "topaz", "ruby", "diamond"};
  // One byte used out of every four: lapis_lazuli, k = 10, is at 4440.
  for (int k = 0; k < 16; ++k) fields.push_back({std::string("jewel.") + jewels[k], 4400 + 4 * k, 1, 99});
  // Keys count from 01 while offsets count from 0, so item.17 is k = 16 at 4864 and item.36 is at
  // 4940.
  for (int k = 0; k < 36; ++k) {
    // Room for "item.36" and its terminating zero with space to spare.
    char key[16];
    std::snprintf(key, sizeof key, "item.%02d", k + 1);
    fields.push_back({key, 4800 + 4 * k, 1, 99});
  }
  return fields;
}

// One row of the dump after parsing. Numbers are kept as text too, so a number and a flag's text
// can be compared in the same way.
struct Dumped {
  std::string key, label;
  std::int32_t offset = 0;
  int width = 0;
  std::int32_t max = 0;
  std::string value;  // as shown: the number, or the flag's text
};

// The objects of dump --json, in order; the test fails on anything else: not an array of
// objects with these keys in this order, a byte beyond printable ASCII, a value that is a string
// but not the flag's text.
std::vector<Dumped> ParseJson(const std::string& out) {
  // Problems are recorded with EXPECT and ADD_FAILURE, because gtest's ASSERT macros return
  // without a value and cannot be used in a function that returns one. Callers therefore check the
  // row count themselves before indexing.
  std::vector<Dumped> rows;
  EXPECT_TRUE(out.ends_with("\n")) << "the output does not end with a line end";
  // The casts matter where char is signed: a byte such as 0xE3 would otherwise be negative and
  // compare wrongly. Japanese labels must therefore arrive as JSON escapes.
  const auto beyondAscii = std::find_if(out.begin(), out.end(), [](char c) {
    return c != '\n' && (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80);
  });
  EXPECT_EQ(beyondAscii, out.end()) << "JSON beyond printable ASCII at byte " << (beyondAscii - out.begin());
  // No callback and no exceptions: malformed text gives a discarded value, which the array check
  // below then catches. The ordered type keeps the keys as they were written; plain json would
  // sort them and hide a wrong order.
  const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(out, nullptr, false);
  if (!doc.is_array()) {
    ADD_FAILURE() << "not a JSON array:\n" << out;
    return rows;
  }
  const std::vector<std::string> names = {"key", "label", "offset", "width", "max", "value"};
  for (const nlohmann::ordered_json& o : doc) {
    // Stays empty when the element is not an object, so the comparison with names fails first and
    // short-circuits the lookups by key, which need the key to be there on a const object.
    std::vector<std::string> keys;
    if (o.is_object())
      for (const auto& item : o.items()) keys.push_back(item.key());
    if (keys != names || !o["key"].is_string() || !o["label"].is_string() || !o["offset"].is_number_integer() ||
        !o["width"].is_number_integer() || !o["max"].is_number_integer() ||
        !(o["value"].is_number_integer() || o["value"].is_string())) {
      ADD_FAILURE() << "not an object of the dump: " << o.dump();
      // A bad element is dropped after the failure is recorded, so the rows returned can be fewer
      // than the elements in the array.
      continue;
    }
    const nlohmann::ordered_json& v = o["value"];
    // Numbers go through 64 bits, so a negative value and a large one both keep their decimal
    // form.
    const std::string value = v.is_string() ? v.get<std::string>() : std::to_string(v.get<std::int64_t>());
    // The blanks inside the second text are part of it. A number such as "5" in quotes fails here.
    EXPECT_TRUE(!v.is_string() || value == "未登場" || value == "登   場") << "a number as a string: " << value;
    rows.push_back({o["key"].get<std::string>(), o["label"].get<std::string>(), o["offset"].get<std::int32_t>(),
                    o["width"].get<int>(), o["max"].get<std::int32_t>(), value});
  }
  return rows;
}

// The value a field holds in the bytes, as the editors show it (4-byte fields signed).
std::int64_t ValueIn(const std::string& bytes, std::int32_t offset, int width) {
  // Low byte first: the bytes 39 05 give 0x39 | 0x05 << 8 = 1337. The unsigned char cast keeps a
  // byte of 0x80 or more from spreading its sign into the higher bits.
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[offset + i])} << (8 * i);
  // Only the 4-byte fields can come out negative: 0x80000000 gives -2147483648, while two bytes FF
  // FF give 65535.
  return width == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(v)) : v;
}

// The inverse of ValueIn, low byte first. It overwrites in place and never lengthens the string,
// so offset + width must lie within it.
void Put(std::string& bytes, std::int32_t offset, int width, std::uint32_t value) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
}

// What set and restore both print after a successful write, as the decoded output has it, with a
// plain line feed.
const std::string kWritten = "データを書き換えました。\n";

// Runs both forms of dump on the same bytes: the JSON is checked against the independent table,
// and the plain text then against the JSON rows.
TEST_F(CliTest, DumpShowsEveryFieldUnderItsKeyAsTheBytesHoldIt) {
  // Longer than the 9,642 bytes needed, so a file with bytes after its last field must be accepted
  // as well.
  std::string bytes = PatternBytes(10000);
  Put(bytes, 8400, 1, 1);   // 登   場
  Put(bytes, 8800, 1, 0);   // 未登場
  Put(bytes, 9200, 1, 2);   // neither: the number
  // The sign bit alone. It is far outside the range set accepts, yet dump has to show it, and as a
  // signed number.
  Put(bytes, 4040, 4, 0x80000000u);
  WriteAll(save, bytes);

  const CliResult json = Cli({"dump", save, "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  const std::vector<Dumped> rows = ParseJson(json.out);
  const std::vector<Expected> expected = ExpectedFields();
  // Stops here on a different count, as the loop below indexes both lists with the same i.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Dumped& r = rows[i];
    SCOPED_TRACE(r.key);
    EXPECT_EQ(std::tie(r.key, r.offset, r.width, r.max),
              std::tie(expected[i].key, expected[i].offset, expected[i].width, expected[i].max));
    // A flag may be shown as text instead of its number, so three of the four are checked by key
    // below, each with a byte chosen above.
    if (r.key.ends_with(".appear")) continue;
    EXPECT_EQ(r.value, std::to_string(ValueIn(bytes, r.offset, r.width)));
  }
  // Looking up a missing key here adds an empty row, which then fails its comparison instead of
  // crashing.
  std::map<std::string, Dumped> byKey;
  for (const Dumped& r : rows) byKey[r.key] = r;
  EXPECT_EQ(byKey["marie.appear"].value, "登   場");
  EXPECT_EQ(byKey["nanette.appear"].value, "未登場");
  EXPECT_EQ(byKey["sophia.appear"].value, "2");
  EXPECT_EQ(byKey["hero.money"].value, "-2147483648");
  const std::pair<const char*, const char*> labels[] = {
      {"marie.hp", "マリエ 体力（／の左）"},       {"nanette.hp_max", "ナネット 体力（／の右）"},
      {"sophia.trust", "ソフィア 信頼"},            {"hero.exp", "主人公 経験値"},
      {"hero.month", "主人公 日付（月）"},          {"hero.actions_max", "主人公 行動回数（／の右）"},
      {"hero.money", "主人公 ＭＯＮＥＹ（Ｇ）"},    {"jewel.lapis_lazuli", "ラピスラズリ"},
      {"item.17", "アイのテッツイ"},                {"item.36", "ベビーフェイス"},
  };
  for (const auto& [key, label] : labels) EXPECT_EQ(byKey[key].label, label) << key;

  // The plain dump: the same fields, one a line, key, label and value.
  const CliResult text = Cli({"dump", save});
  ASSERT_EQ(text.code, 0) << text.err;
  // Start of the line being read. It moves past each line end, one line for each JSON row and in
  // the same order.
  std::size_t from = 0;
  for (const Dumped& r : rows) {
    const std::size_t nl = text.out.find('\n', from);
    ASSERT_NE(nl, std::string::npos);
    const std::string line = text.out.substr(from, nl - from);
    from = nl + 1;
    // At least two blanks part the columns. The label is searched for, not expected at a fixed
    // column, so padding may widen the gaps without failing the test.
    EXPECT_TRUE(line.starts_with(r.key + "  ") && line.find("  " + r.label + "  ") != std::string::npos &&
                line.ends_with("  " + r.value))
        << line;
  }
  // Nothing may follow the last row, and since the first line already had to be the first field,
  // there is no heading either.
  EXPECT_EQ(from, text.out.size());
  EXPECT_EQ(ReadAll(save), bytes) << "a dump changed the save";
}

// dump, set of every key to a new value within its range, dump again: against the bytes on
// disk, the .BAK and the history's copy.
TEST_F(CliTest, EveryKeySetIsWrittenWhereTheLayoutSaysAndNoOtherByteChanges) {
  // 58 bytes more than the fields need, so that the comparison of the whole file also covers bytes
  // after the last field.
  std::string before = PatternBytes(9700);
  // Known flags before the change, each different from what is set below: 1 to 0, 0 to 1, 2 to 1
  // and 1 to 0. A flag that was not written would show.
  Put(before, 8400, 1, 1);
  Put(before, 8800, 1, 0);
  Put(before, 9200, 1, 2);
  Put(before, 9600, 1, 1);
  WriteAll(save, before);
  const std::vector<Dumped> rows = ParseJson(Cli({"dump", save, "--json"}).out);
  ASSERT_EQ(rows.size(), ExpectedFields().size());

  // Every assignment goes into a single set command, so one run makes one .BAK and one history
  // copy.
  std::vector<std::string> args = {"set", save};
  std::map<std::string, std::string> shown;
  // The file as it should end up, built from the bytes before by changing just the fields
  // assigned.
  std::string after = before;
  // Covers the flag given as its text and as a number; dump must show the text in both cases.
  const std::map<std::string, std::pair<std::string, std::string>> flags = {
      // key: the argument, what dump shows afterwards
      {"marie.appear", {"未登場", "未登場"}},
      {"nanette.appear", {"登   場", "登   場"}},
      {"sophia.appear", {"1", "登   場"}},
      {"hero.appear", {"0", "未登場"}},
  };
  for (const Dumped& r : rows) {
    if (const auto flag = flags.find(r.key); flag != flags.end()) {
      args.push_back(r.key + "=" + flag->second.first);
      shown[r.key] = flag->second.second;
      Put(after, r.offset, r.width, flag->second.second == "未登場" ? 0 : 1);
      continue;
    }
    // Spreads values over 1 to max, so that neighbouring fields rarely share one. For marie.hp at
    // 8404: 8404 × 7919 = 66551276, which modulo 999 is 893, so 894 is set.
    std::int32_t value = (r.offset * 7919) % r.max + 1;
    // A value already there would prove nothing. Stepping down from the lowest, 1, gives 0, which
    // the fields accept.
    if (value == ValueIn(before, r.offset, r.width)) --value;
    args.push_back(r.key + "=" + std::to_string(value));
    shown[r.key] = std::to_string(value);
    Put(after, r.offset, r.width, static_cast<std::uint32_t>(value));
  }
  const CliResult set = Cli(args);
  ASSERT_EQ(set.code, 0) << set.err;
  EXPECT_EQ(set.out, kWritten);
  EXPECT_EQ(set.err, "");

  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary strings on a mismatch.
  EXPECT_TRUE(ReadAll(save) == after) << "the save differs from the values set, or other bytes changed";
  EXPECT_TRUE(ReadAll(BakOf(save)) == before) << "the .BAK is not the save as it was";
  const auto copies = History();
  ASSERT_EQ(copies.size(), 1u);
  // The oldest copy of a save carries the mark that backups shows as never deleted.
  EXPECT_TRUE(copies[0].first);
  EXPECT_TRUE(ReadAll(copies[0].path) == before) << "the history's copy is not the save as it was";

  // Reads the values back through the program too, so that dump and set agree with each other as
  // well as with the bytes.
  const std::vector<Dumped> again = ParseJson(Cli({"dump", save, "--json"}).out);
  ASSERT_EQ(again.size(), rows.size());
  for (const Dumped& r : again) EXPECT_EQ(r.value, shown[r.key]) << r.key;
}

// One spelling of a value that set must accept, and the bytes it must leave.
struct ValueRow {
  const char* name;
  const char* key;
  // What follows the equals sign, exactly as passed, blanks and tabs included.
  std::string text;
  std::int32_t offset;
  int width;
  // The number as it is put in the bytes, low byte first, whatever notation the text used.
  std::uint32_t value;  // stored
};

// Hexadecimal may be marked by $, x, 0x or 0X, in either case: $1F is 16 + 15 = 31 and 0X63 is 6 ×
// 16 + 3 = 99. Leading zeros do not mean octal, and a sign is allowed before a decimal number.
const ValueRow kValueRows[] = {
    {"plus sign", "hero.month", "+12", 4004, 1, 12},
    {"dollar hex", "hero.day", "$1F", 4008, 1, 31},
    {"0x hex", "hero.actions", "0xA", 4016, 1, 10},
    {"blanks and a tab around", "hero.actions_max", " \t7 ", 4020, 1, 7},
    {"x hex", "item.01", "x1f", 4800, 1, 31},
    {"minus zero", "item.02", "-0", 4804, 1, 0},
    {"capital 0X hex", "item.03", "0X63", 4808, 1, 99},
    {"leading zeros", "item.04", "007", 4812, 1, 7},
    {"the largest money", "hero.money", "99999999", 4040, 4, 99999999},
    {"the flags text with blanks around", "marie.appear", " 登   場 ", 8400, 1, 1},
};

// gtest finds this through the type's namespace and uses it in failure messages; without it the
// row would be printed as raw bytes.
void PrintTo(const ValueRow& row, std::ostream* os) { *os << row.name; }

class CliValueRow : public CliTest, public ::testing::WithParamInterface<ValueRow> {};

// Compares the whole file, so a value read correctly but written too wide fails as well.
TEST_P(CliValueRow, ValuesAreReadByTheFieldTextRule) {
  const ValueRow& c = GetParam();
  WriteAll(save, PatternBytes(9642));
  std::string expected = ReadAll(save);
  Put(expected, c.offset, c.width, c.value);
  // Key and text form one argument, so the blanks around a value belong to the value and do not
  // split it.
  const CliResult r = Cli({"set", save, std::string(c.key) + "=" + c.text});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadAll(save) == expected);
}

// gtest allows only letters, digits and underscores in these names and needs them unique, so the
// row's name goes through TestName and no two rows should give the same result.
INSTANTIATE_TEST_SUITE_P(CliTest, CliValueRow, ::testing::ValuesIn(kValueRows),
                         [](const auto& info) { return TestName(info.param.name); });

// A set command that must be refused, with its assignments in the order they are passed.
struct RefusedRow {
  const char* name;
  std::vector<std::string> assignments;
  // Looked for anywhere in the error output, so it may be just the part of a message that matters.
  std::string message;
};

// Two kinds of bad value get two messages: a number outside the range names the range, and text
// that is no number is quoted after trimming, so a single blank shows as ''. 0xFFFFFFFF counts as
// too large, not as -1, and a minus sign before hexadecimal makes it no number.
const RefusedRow kRefusedRows[] = {
    {"hp above its range", {"marie.hp=1000"}, "marie.hp: 値が無効です。有効値は（0～999）です。\n"},
    {"money below zero", {"hero.money=-1"}, "hero.money: 値が無効です。有効値は（0～99999999）です。\n"},
    {"money above its range", {"hero.money=100000000"}, "hero.money: 値が無効です。有効値は（0～99999999）です。\n"},
    {"month 13", {"hero.month=13"}, "hero.month: 値が無効です。有効値は（0～12）です。\n"},
    {"exp all ones", {"sophia.exp=0xFFFFFFFF"}, "sophia.exp: 値が無効です。有効値は（0～99999）です。\n"},
    {"appear 2", {"marie.appear=2"}, "marie.appear: 値が無効です。有効値は（0～1）です。\n"},
    {"a word", {"hero.day=abc"}, "hero.day: 'abc' は整数ではありません\n"},
    {"a blank", {"hero.day= "}, "hero.day: '' は整数ではありません\n"},
    {"minus dollar", {"item.01=-$1"}, "item.01: '-$1' は整数ではありません\n"},
    {"a full width digit", {"item.01=１"}, "item.01: '１' は整数ではありません\n"},
    {"the flags text without its blanks", {"nanette.appear=登場"}, "nanette.appear: '登場' は整数ではありません\n"},
    {"an unknown key", {"jewel.pearl=1"}, "キー「jewel.pearl」はありません"},
    {"a key in capitals", {"Marie.hp=1"}, "キー「Marie.hp」はありません"},
    {"no equals sign", {"item.01"}, "「item.01」は キー=値 の形ではありません。\n"},
    // one good value does not carry a bad one through
    {"a bad value among good ones", {"item.01=5", "hero.month=13", "item.02=6"},
     "hero.month: 値が無効です。有効値は（0～12）です。\n"},
};

void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class CliRefusedRow : public CliTest, public ::testing::WithParamInterface<RefusedRow> {};

// Any value refused, nothing written: not the save, nor a .BAK, nor a history copy.
TEST_P(CliRefusedRow, ARefusedValueOrKeyWritesNothing) {
  const RefusedRow& c = GetParam();
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  std::vector<std::string> args = {"set", save};
  args.insert(args.end(), c.assignments.begin(), c.assignments.end());
  const CliResult r = Cli(args);
  // Status 1 is for a refused value or key, apart from 2 for a wrong command line and 3 for a file
  // or copy that cannot be used.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  // The statement that nothing was written has to come last, after the reason.
  EXPECT_TRUE(r.err.ends_with("何も書き込んでいません。\n")) << r.err;
  EXPECT_EQ(r.out, "");
  ExpectUntouched(bytes);
}

INSTANTIATE_TEST_SUITE_P(CliTest, CliRefusedRow, ::testing::ValuesIn(kRefusedRows),
                         [](const auto& info) { return TestName(info.param.name); });

// What stands at the path given to the command: nothing, a folder, ten bytes, or one byte more
// than the largest save.
enum class NoSave { kMissing, kFolder, kTiny, kHuge };

struct NoSaveRow {
  const char* name;
  NoSave file;
  std::vector<std::string> args;  // the command, then what follows the file's path
  std::string message;            // UTF-8, as the output is read; empty: that the file cannot be opened
};

// Larger than any save: refused by its size, before a byte of it is read.
constexpr std::size_t kHugeSize = mirut::layout::kMaximumFileSize + 1;

// The short file fails for want of bytes and set names the option that would allow it. The same
// option does not lift the upper limit, as the last row shows: 16777217 is 16 × 1024 × 1024 + 1.
const NoSaveRow kNoSaveRows[] = {
    {"dump of a missing file", NoSave::kMissing, {"dump"}, ""},
    {"set of a missing file", NoSave::kMissing, {"set", "item.01=1"}, ""},
    {"dump of a folder", NoSave::kFolder, {"dump"}, ""},
    {"set of a folder", NoSave::kFolder, {"set", "item.01=1"}, ""},
    {"dump of a short file", NoSave::kTiny, {"dump"}, "10 バイトで、セーブデータの項目がすべて入る 9,642 バイトに足りません。"},
    {"set of a short file", NoSave::kTiny, {"set", "item.01=1"}, "--allow-short を付けてください。"},
    {"dump of a file too large", NoSave::kHuge, {"dump"},
     "は 16777217 バイトで、セーブデータの 16777216 バイト（16 MiB）を超えています。"},
    {"set of a file too large with allow short", NoSave::kHuge, {"set", "item.01=1", "--allow-short"}, "を超えています。"},
};

void PrintTo(const NoSaveRow& row, std::ostream* os) { *os << row.name; }

class CliNoSaveRow : public CliTest, public ::testing::WithParamInterface<NoSaveRow> {};

// A file that cannot be read as a save: refused with the editors' message, nothing written.
TEST_P(CliNoSaveRow, AFileThatIsNoSaveIsRefused) {
  const NoSaveRow& c = GetParam();
  // Each kind has a path of its own instead of the fixture's save, so the checks at the end look
  // for the .BAK and history of this path.
  std::string path;
  switch (c.file) {
    case NoSave::kMissing:
      path = dir.File("MISSING.DAT");
      break;
    case NoSave::kFolder:
      path = dir.File("FOLDER.DAT");
      MakeFolder(path);
      break;
    case NoSave::kTiny:
      path = dir.File("TINY.DAT");
      WriteAll(path, "0123456789");
      break;
    case NoSave::kHuge:
      path = dir.File("HUGE.DAT");
      WriteAll(path, std::string(kHugeSize, '\0'));
      break;
  }
  // The path goes in after the command: {"set", "item.01=1"} becomes set, path, item.01=1.
  std::vector<std::string> args = {c.args[0], path};
  args.insert(args.end(), c.args.begin() + 1, c.args.end());
  const CliResult r = Cli(args);
  EXPECT_EQ(r.code, 3);
  // This message contains the path, which is known only once the test's folder exists, so the rows
  // leave it empty and it is built here.
  const std::string message = c.message.empty() ? "ﾌｧｲﾙ " + path + " は開けません" : c.message;
  EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // A set on a missing file must not create it.
  if (c.file == NoSave::kMissing) {
    EXPECT_FALSE(Exists(path));
  }
  if (c.file == NoSave::kTiny) {
    EXPECT_EQ(ReadAll(path), "0123456789");
  }
  if (c.file == NoSave::kHuge) {
    EXPECT_EQ(ReadAll(path).size(), kHugeSize);
  }
  EXPECT_FALSE(Exists(BakOf(path)));
  EXPECT_TRUE(History(path).empty());
}

INSTANTIATE_TEST_SUITE_P(CliTest, CliNoSaveRow, ::testing::ValuesIn(kNoSaveRows),
                         [](const auto& info) { return TestName(info.param.name); });

// Asked for, a short file is used: the missing bytes show as 0, a write lengthens it as far as
// the fields written, with zero bytes between, and the .BAK keeps what it was.
TEST_F(CliTest, AShortFileIsUsedWhenAskedFor) {
  // Ten bytes end long before the first field at 4004, so not one field is backed by the file.
  WriteAll(save, "0123456789");
  const CliResult dump = Cli({"dump", save, "--json", "--allow-short"});
  ASSERT_EQ(dump.code, 0) << dump.err;
  for (const Dumped& r : ParseJson(dump.out)) {
    EXPECT_EQ(r.value, r.key.ends_with(".appear") ? "未登場" : "0") << r.key;
  }
  const CliResult set = Cli({"set", save, "item.36=5", "--allow-short"});
  ASSERT_EQ(set.code, 0) << set.err;
  // Writing item.36, one byte at 4940, makes the file 4941 bytes long: the 10 it had and 4931
  // more. It is not filled up to a whole save of 9,642.
  std::string expected = "0123456789" + std::string(4931, '\0');
  expected[4940] = 5;
  EXPECT_TRUE(ReadAll(save) == expected);
  EXPECT_EQ(ReadAll(BakOf(save)), "0123456789");
}

// A history copy as short as the save it was taken from goes back only with --allow-short, the
// same as the file itself.
TEST_F(CliTest, RestoreOfAShortCopyTakesTheOption) {
  // The set takes a copy of the ten-byte file before lengthening it, which makes copy 1 the short
  // one and the save itself 4941 bytes.
  WriteAll(save, "0123456789");
  ASSERT_EQ(Cli({"set", save, "item.36=5", "--allow-short"}).code, 0);
  const std::string lengthened = ReadAll(save);
  ASSERT_EQ(History().size(), 1u);

  // The size reported is that of the copy, 10 bytes, not of the save, which is also shorter than a
  // whole one.
  const CliResult refused = Cli({"restore", save, "1"});
  EXPECT_EQ(refused.code, 3);
  EXPECT_NE(refused.err.find("は 10 バイトで、セーブデータの項目がすべて入る 9,642 バイトに足りません。"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("--allow-short を付けてください。"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(ReadAll(save) == lengthened) << "a refused restore changed the save";
  EXPECT_EQ(ReadAll(BakOf(save)), "0123456789") << "a refused restore replaced the .BAK";
  EXPECT_EQ(History().size(), 1u) << "a refused restore took a history copy";

  // The save shrinks back to ten bytes; nothing of the longer file may stay behind them.
  const CliResult restored = Cli({"restore", save, "1", "--allow-short"});
  ASSERT_EQ(restored.code, 0) << restored.err;
  EXPECT_TRUE(restored.out.ends_with("に戻しました。\n" + kWritten)) << restored.out;
  EXPECT_EQ(ReadAll(save), "0123456789");
  EXPECT_TRUE(ReadAll(BakOf(save)) == lengthened);
  const auto copies = History();
  // The restore took a copy of its own of the file it replaced, so it can be undone.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_TRUE(ReadAll(copies.back().path) == lengthened);
}

// Every command that reads a save, at both sides of both bounds, with and without --allow-short:
// a whole save is 9,642 bytes to 16 MiB, both included, as in the editors; a shorter file is read
// only when asked for, a larger one never.
struct SizeRow {
  // Size in bytes of the file the command reads, which for restore is the copy and not the save.
  std::uint64_t size;
  bool readWithout, readWith;  // whether the file is read without --allow-short, and with it
};

void PrintTo(const SizeRow& row, std::ostream* os) { *os << row.size << " bytes"; }

constexpr std::uint64_t kLargest = layout::kMaximumFileSize;
// One byte below and exactly at each bound. Only the first row depends on the option.
const SizeRow kSizeRows[] = {
    {9641, false, true},
    {9642, true, true},
    {kLargest, true, true},
    {kLargest + 1, false, false},
};

using SizeCase = std::tuple<std::string, SizeRow, bool>;  // command, size, --allow-short

// Runs each command over each size, with and without the option, through one test body.
class CliSizeTest : public CliTest, public ::testing::WithParamInterface<SizeCase> {
 protected:
  // Mixed bytes, the rest of a large file a hole, so that 16 MiB costs nothing to make.
  static std::string MakeFile(const std::string& path, std::uint64_t size) {
    // At most the first 9,642 bytes hold data, which covers every field; a size of 9641 is written
    // whole and not extended.
    const std::string head = PatternBytes(static_cast<std::size_t>(std::min<std::uint64_t>(size, 9642)));
    WriteAll(path, head);
    // Growing a file this way fills it with zeros. The u8string makes the path be taken as UTF-8,
    // also where narrow paths use another encoding.
    if (size > head.size())
      std::filesystem::resize_file(std::filesystem::path(std::u8string(path.begin(), path.end())), size);
    // Read back, so that the caller compares with what is really on disk, the zeros included.
    return ReadAll(path);
  }
};

TEST_P(CliSizeTest, ASaveIsReadWithinTheBoundsAndAShortOneWhenAskedFor) {
  const auto& [command, row, allowShort] = GetParam();
  const bool read = allowShort ? row.readWith : row.readWithout;
  // restore reads the copy and writes the save; the others read and write the save itself.
  const std::string file = command == "restore" ? dir.File("COPY.DAT") : save;
  // A valid save unlike the copy, so it shows whether restore replaced it.
  const std::string other = std::string(9642, '\x5a');
  if (command == "restore") WriteAll(save, other);
  const std::string bytes = MakeFile(file, row.size);
  ASSERT_EQ(bytes.size(), row.size);

  std::vector<std::string> args = {command};
  if (command == "dump") args.insert(args.end(), {file, "--json"});
  if (command == "set") args.insert(args.end(), {file, "item.01=7"});
  if (command == "restore") args.insert(args.end(), {save, file});
  if (allowShort) args.push_back("--allow-short");
  const CliResult r = Cli(args);

  // What the save holds before the command runs: the filler for restore, the file under test
  // otherwise.
  const std::string before = command == "restore" ? other : bytes;
  if (!read) {
    EXPECT_EQ(r.code, 3) << "the file was used";
    const std::string shown = "「" + file + "」は " + std::to_string(row.size) + " バイトで、";
    EXPECT_NE(r.err.find(shown), std::string::npos) << r.err;
    // Too short and too large have different messages, chosen by the same limit of 9,642.
    EXPECT_NE(r.err.find(row.size < 9642 ? "9,642 バイトに足りません。" : "16777216 バイト（16 MiB）を超えています。"),
              std::string::npos)
        << r.err;
    // Only the start is printed on failure, as a dump that wrongly went through would be long.
    EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
    if (command == "restore") {
      EXPECT_TRUE(ReadAll(file) == bytes) << "the copy changed";
    }
    ExpectUntouched(before);
    return;
  }
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  if (command == "dump") {
    const std::vector<Dumped> rows = ParseJson(r.out);
    ASSERT_EQ(rows.size(), ExpectedFields().size());
    for (const Dumped& d : rows) {
      if (!d.key.ends_with(".appear")) {
        EXPECT_EQ(d.value, std::to_string(ValueIn(bytes, d.offset, d.width))) << d.key;
      }
    }
    // A successful dump must leave the file as it was too, without a .BAK or a history copy.
    ExpectUntouched(bytes);
    return;
  }
  // For restore the save becomes the copy byte for byte, its length included. For set one byte at
  // 4800 changes, which lies inside even the 9641-byte file, so the length stays the same.
  std::string after = bytes;
  if (command == "set") Put(after, 4800, 1, 7);
  EXPECT_TRUE(ReadAll(save) == after) << "the save is not what was written";
  EXPECT_TRUE(ReadAll(BakOf(save)) == before) << "the .BAK is not the save as it was";
}

// Gives names built from texts such as "set of 9641 bytes with allow short", which keeps every
// combination distinct.
std::string SizeCaseName(const ::testing::TestParamInfo<SizeCase>& info) {
  const auto& [command, row, allowShort] = info.param;
  return TestName(command + " of " + std::to_string(row.size) + " bytes" + (allowShort ? " with allow short" : ""));
}

// 3 commands × 4 sizes × 2 settings of the option make 24 tests.
INSTANTIATE_TEST_SUITE_P(Bounds, CliSizeTest,
                         ::testing::Combine(::testing::Values("dump", "set", "restore"), ::testing::ValuesIn(kSizeRows),
                                            ::testing::Bool()),
                         SizeCaseName);

TEST_F(CliTest, BackupsListsTheCopiesTheFirstMarked) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const CliResult none = Cli({"backups", save});
  // An empty history is an answer, not an error, so the status is 0.
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out, "「" + save + "」のバックアップ履歴にコピーはありません。\n");

  ASSERT_EQ(Cli({"set", save, "item.01=1"}).code, 0);
  ASSERT_EQ(Cli({"set", save, "item.01=2"}).code, 0);
  const auto copies = History();
  ASSERT_EQ(copies.size(), 2u);
  const CliResult r = Cli({"backups", save});
  ASSERT_EQ(r.code, 0) << r.err;
  // Either slash ends the folder part, so the name is found on Windows and POSIX alike.
  const std::string name1 = copies[0].path.substr(copies[0].path.find_last_of("\\/") + 1);
  const std::string name2 = copies[1].path.substr(copies[1].path.find_last_of("\\/") + 1);
  // The whole output is compared, so the column widths count. Copies are listed oldest first,
  // numbered from 1, and the numbers are the ones restore takes.
  EXPECT_EQ(r.out, "「" + save + "」のバックアップ履歴（" + copies[0].path.substr(0, copies[0].path.find_last_of("\\/")) +
                       "）\n" +
                       "番号  日時                 バイト数  ファイル\n" +
                       "   1  " + copies[0].when + "      9642  " + name1 + "  （最初のコピー、消されません）\n" +
                       "   2  " + copies[1].when + "      9642  " + name2 + "\n");
}

// restore: the newest copy, one by its number, one by its path; what it replaces is kept in
// the .BAK and the history, so a second restore undoes the first.
TEST_F(CliTest, RestorePutsACopyBackAndKeepsWhatItReplaces) {
  // Three different states of the save follow. After the two sets the history holds original as
  // copy 1 and first as copy 2, each taken before its write.
  const std::string original = PatternBytes(9642);
  WriteAll(save, original);
  ASSERT_EQ(Cli({"set", save, "item.01=1"}).code, 0);
  const std::string first = ReadAll(save);
  ASSERT_EQ(Cli({"set", save, "item.01=2"}).code, 0);
  const std::string second = ReadAll(save);

  // With no copy named, the newest is used: the one taken before the last set, which is first.
  CliResult r = Cli({"restore", save});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("に戻しました。\n" + kWritten)) << r.out;
  EXPECT_TRUE(ReadAll(save) == first);
  EXPECT_TRUE(ReadAll(BakOf(save)) == second);
  auto copies = History();
  // Original, first, and now second, which the restore kept before overwriting it.
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_TRUE(ReadAll(copies.back().path) == second);

  // The newest copy is now second, saved by the restore before, so the save swaps back.
  r = Cli({"restore", save});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadAll(save) == second) << "a second restore does not undo the first";

  // Number 1 is still the oldest copy after the restores have added theirs at the end.
  r = Cli({"restore", save, "1"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadAll(save) == original);
  EXPECT_TRUE(ReadAll(BakOf(save)) == second);

  // A file outside the history can be restored by its path.
  const std::string elsewhere = dir.File("OTHER.DAT");
  WriteAll(elsewhere, first);
  r = Cli({"restore", save, elsewhere});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadAll(save) == first);
  EXPECT_TRUE(ReadAll(BakOf(save)) == original);
  copies = History();
  EXPECT_TRUE(ReadAll(copies.back().path) == original);
  // The first copy keeps its place and its mark through every write and restore above.
  EXPECT_TRUE(ReadAll(copies.front().path) == original);
  EXPECT_TRUE(copies.front().first);
}

// A save that is gone still has its history: restore makes it again from the newest copy.
TEST_F(CliTest, RestoreBringsBackASaveThatIsGone) {
  const std::string original = PatternBytes(9642);
  WriteAll(save, original);
  ASSERT_EQ(Cli({"set", save, "item.01=1"}).code, 0);
  // The history is found by the save's path, not through the file, so it outlives the file.
  Remove(save);
  const CliResult list = Cli({"backups", save});
  EXPECT_NE(list.out.find("   1  "), std::string::npos) << list.out;
  const CliResult r = Cli({"restore", save});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(ReadAll(save) == original);
}

TEST_F(CliTest, RestoreWithoutSuchACopyChangesNothing) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const std::string missing = dir.File("MISSING.DAT");
  // An empty history with no copy named, a number with no copy, a number too long for 64 bits,
  // which must not wrap round to some real copy, and a path where nothing exists.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"restore", save}, "のバックアップ履歴にコピーがありません。"},
      {{"restore", save, "1"}, "のバックアップ履歴に番号 1 のコピーはありません"},
      {{"restore", save, "99999999999999999999999"}, "のコピーはありません"},
      {{"restore", save, missing}, "ﾌｧｲﾙ " + missing + " は開けません"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args.back());
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  // Checked once after all four, since none of them may write.
  ExpectUntouched(bytes);
}

TEST_F(CliTest, HelpInJapaneseThenEnglish) {
  const CliResult help = Cli({"--help"});
  EXPECT_EQ(help.code, 0);
  // A text not found gives npos, the largest size_t. A missing Japanese heading fails the first
  // comparison, but a missing English one would pass it, hence the separate check for npos.
  const std::size_t japanese = help.out.find("使い方:"), english = help.out.find("Usage:");
  EXPECT_LT(japanese, english);
  EXPECT_NE(english, std::string::npos);
  EXPECT_LT(help.out.find("終了コード:"), english);
  EXPECT_GT(help.out.find("Exit status:"), english);
  for (const char* option : {"--json", "--allow-short", "--without-bak", "--utf8", "9,642"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// Cannot be mistaken for a real argument in the rows; the test swaps it for the path, which does
// not exist yet when the table is built.
const std::string kTheSave = "<the save>";  // in a row, where the test's save goes

// A command line wrong in its form: a missing, surplus or unknown part, or an option the command
// does not take.
struct WrongLineRow {
  const char* name;
  std::vector<std::string> args;
};

// Options belong to commands: --without-bak is refused by dump, --json by set and --allow-short by
// backups.
const WrongLineRow kWrongLineRows[] = {
    {"nothing", {}},
    {"an unknown command", {"frob", kTheSave}},
    {"dump without a save", {"dump"}},
    {"dump of two saves", {"dump", kTheSave, kTheSave}},
    {"dump with an unknown option", {"dump", kTheSave, "--bogus"}},
    {"dump without bak", {"dump", kTheSave, "--without-bak"}},
    {"set without a value", {"set", kTheSave}},
    {"set with json", {"set", kTheSave, "item.01=1", "--json"}},
    {"backups without a save", {"backups"}},
    {"backups with allow short", {"backups", kTheSave, "--allow-short"}},
    {"restore without a save", {"restore"}},
    {"restore of two copies", {"restore", kTheSave, "1", "2"}},
};

void PrintTo(const WrongLineRow& row, std::ostream* os) { *os << row.name; }

class CliWrongLineRow : public CliTest, public ::testing::WithParamInterface<WrongLineRow> {};

TEST_P(CliWrongLineRow, AWrongCommandLinePointsToTheHelp) {
  std::vector<std::string> args = GetParam().args;
  // Replaces every occurrence, so the row with two saves gets the same path twice.
  std::replace(args.begin(), args.end(), kTheSave, save);
  // The save is there and whole, so the refusal can come only from the command line.
  WriteAll(save, PatternBytes(9642));
  const CliResult r = Cli(args);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("mirut_cli --help"), std::string::npos) << r.err;
  ExpectUntouched(PatternBytes(9642));
}

INSTANTIATE_TEST_SUITE_P(CliTest, CliWrongLineRow, ::testing::ValuesIn(kWrongLineRows),
                         [](const auto& info) { return TestName(info.param.name); });

#ifdef _WIN32
// For the raw bytes only; the decoded output has plain line feeds on both platforms.
const std::string kLineEnd = "\r\n";
#else
const std::string kLineEnd = "\n";
#endif

// UTF-8 on POSIX; on Windows the console's code page, lines ending in CR LF.
TEST_F(CliTest, TextLeavesInTheTerminalsEncoding) {
  WriteAll(save, PatternBytes(9642));
  const CliResult r = Cli({"set", save, "item.01=1"});
  ASSERT_EQ(r.code, 0) << r.err;
#ifdef _WIN32
  const unsigned codePage = CodePageOf(Redirect::kFiles);
  // The expected bytes hold for one code page, so on a machine with another the check is skipped,
  // not failed.
  if (codePage != 932) GTEST_SKIP() << "the bytes are spelt for code page 932, not " << codePage;
  EXPECT_EQ(r.rawOut, "\x83\x66\x81\x5b\x83\x5e\x82\xf0\x8f\x91\x82\xab\x8a\xb7\x82\xa6\x82\xdc\x82\xb5\x82\xbd\x81\x42\r\n");
#else
  EXPECT_EQ(r.rawOut, kWritten);
#endif
}

// --utf8 goes wherever an option does, before the command too, and makes the bytes UTF-8 on
// every platform; after "--" it is an operand like any other.
TEST_F(CliTest, TheUtf8OptionIsTakenWhereverAnOptionIs) {
  WriteAll(save, PatternBytes(9642));
  // Each placing sets a different value, and the last also puts another option between the save
  // and the assignment.
  const std::vector<std::string> placings[] = {
      {"--utf8", "set", save, "item.01=1"},
      {"set", "--utf8", save, "item.01=2"},
      {"set", save, "item.01=3", "--utf8"},
      {"set", save, "--without-bak", "--utf8", "item.01=4"},
  };
  for (const auto& args : placings) {
    const CliResult r = Cli(args);
    SCOPED_TRACE(args.back());
    EXPECT_EQ(r.code, 0) << r.err;
    // Compares the raw bytes, since the decoded text would look the same in either encoding.
    EXPECT_EQ(r.rawOut, "データを書き換えました。" + kLineEnd);
    EXPECT_EQ(r.rawErr, "");
  }
  // The value from the last placing, so its assignment was still recognised after two options.
  EXPECT_EQ(ReadAll(save)[4800], 4);

  const CliResult help = Cli({"--help", "--utf8"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.rawOut.starts_with("mirut_cli — ミルタリアのセーブデータ（MIRUT*.DAT）を")) << help.rawOut.substr(0, 80);

  // An option alone is not a command, and the error about it must already be in UTF-8.
  const CliResult alone = Cli({"--utf8"});
  EXPECT_EQ(alone.code, 2);
  EXPECT_EQ(alone.rawErr, "mirut_cli: コマンドを指定してください（dump, set, backups, restore）。" + kLineEnd +
                              "使い方は mirut_cli --help で表示できます。 / See mirut_cli --help." + kLineEnd);

  // Taken as the name of a file that cannot be opened, so the status is 3. Read as an option, it
  // would have left dump without a save and given 2.
  const CliResult operand = Cli({"dump", "--", "--utf8"});
  EXPECT_EQ(operand.code, 3);
  EXPECT_NE(operand.err.find("--utf8"), std::string::npos) << operand.err;
}

// Two runs on one save at once, each setting a key of its own: the second waits for the first
// and reads what it wrote, so neither value is lost.
TEST_F(CliTest, TwoRunsAtOnceOnOneSaveBothLand) {
  WriteAll(save, PatternBytes(9642));
  // Whether the two runs overlap depends on timing, so one round could pass by luck.
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both values stay within 1 to 99 and differ from round to round: round 39 gives 40 and 273 %
    // 99 + 1 = 76. A lost write would leave the value of the round before.
    const std::string a = std::to_string(round % 99 + 1), b = std::to_string((round * 7) % 99 + 1);
    CliResult first, second;
    // Each thread writes a result of its own, and second is read only after the join.
    std::thread other([&] { second = Cli({"set", save, "item.02=" + b}); });
    first = Cli({"set", save, "item.01=" + a});
    // Must come before the assertions: a failed ASSERT returns, and destroying a thread not yet
    // joined ends the whole test program.
    other.join();
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(second.code, 0) << second.err;
    const std::string now = ReadAll(save);
    ASSERT_EQ(ValueIn(now, 4800, 1), std::stoi(a));
    ASSERT_EQ(ValueIn(now, 4804, 1), std::stoi(b));
  }
}

// A history that cannot take a copy does not stop the write, which has its .BAK; it is said.
TEST_F(CliTest, AHistoryThatCannotTakeACopyIsWarnedOfAndTheWriteGoesOn) {
  // A plain file where a folder is needed: no folder can be made below it, so the history has
  // nowhere to go.
  const std::string blocked = dir.File("data");
  WriteAll(blocked, "a file where the user's data folder would be");
#ifdef _WIN32
  ASSERT_EQ(::_wputenv_s(L"LOCALAPPDATA", ToUtf16(blocked).c_str()), 0);
#else
  // Set in the test's own process and passed on to the program it starts; the 1 replaces a value
  // already there.
  ASSERT_EQ(::setenv("XDG_DATA_HOME", blocked.c_str(), 1), 0);
#endif
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const CliResult r = Cli({"set", save, "item.01=3"});
  // A failed history copy is only a warning, so status and normal output are those of a successful
  // write.
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kWritten);
  EXPECT_TRUE(r.err.starts_with("警告: 書き込む前のデータをバックアップ履歴に保存できませんでした（")) << r.err;
  // The warning has to name the path, so that the user can see what is in the way.
  EXPECT_NE(r.err.find(blocked), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(save)[4800], 3);
  EXPECT_TRUE(ReadAll(BakOf(save)) == bytes);
}

}  // namespace
}  // namespace mirut::test
