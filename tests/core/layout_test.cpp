// The layout table against the save-file format as the game writes it: every field's offset,
// width, range and name, and how the two editors bind them.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "savefile/layout.h"

namespace layout = mirut::layout;

namespace {

struct Row {
  std::int32_t offset;  // absolute
  int width;
  std::int32_t max;
  std::string label;
  auto operator<=>(const Row&) const = default;
};

std::vector<Row> FromTable() {
  std::vector<Row> rows;
  for (const auto& f : layout::kPurseFields) rows.push_back({f.base + f.position, f.width, f.max, std::string(f.label)});
  for (const auto& f : layout::kJewels) rows.push_back({f.base + f.position, f.width, f.max, std::string(f.label)});
  for (const auto& f : layout::kItems) rows.push_back({f.base + f.position, f.width, f.max, std::string(f.label)});
  for (const auto& c : layout::kCharacters)
    for (const auto& f : layout::kCharacterFields)
      rows.push_back({c.base + f.base + f.position, f.width, f.max, std::string(c.name) + ":" + std::string(f.label)});
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<Row> FromFormat() {
  std::vector<Row> rows = {
      {4004, 1, 12, "日付"}, {4008, 1, 31, "日付"}, {4016, 1, 10, "行動回数"}, {4020, 1, 10, "行動回数"},
      {4040, 4, 99999999, "ＭＯＮＥＹ"},
  };
  const std::vector<std::string> jewels = {"アメシスト", "アクアマリン", "オブシディアン", "ジェイド", "エメラルド", "サファイア", "ガーネット", "アゲイト", "アンバー", "オニキス", "ラピスラズリ", "オパール", "クリスタル", "トパーズ", "ルビー", "ダイヤモンド"};
  const std::vector<std::string> items = {"ヘンなカタマリ", "キのツエ", "テツのフライパン", "ショートソード", "カオスワインド", "ジュピタースタッフ", "ビックサイズ", "ホーリーケトル", "ワシのハバタキ", "アルメリッククラウン", "フラワーデストロイアー", "イン・ザ・ヘッド", "マーズトーチ", "フォーススクエアー", "ポセイドンアドベンチャー", "クライム・ザ・マウンテン", "アイのテッツイ", "ヒートローズ", "シシのヒビき", "アルマフロデイトウスのメグミ", "ローズスノー", "アルケミックマジック", "パワーキャンディー", "セイなのギャウケツのアメ", "ゲンシツのイズミ", "アルケミック・トライアングル", "マーキュリードロップ", "テンにノボるトリ", "ハクチョウがミチビくショウカ", "ホウジョウのタイヨウ", "ラブ・アンド・ゲーム", "テンのフンヌ", "ヴィーナスのホウヨウ", "フィロソフィールーム", "テンシのウモウ", "ベビーフェイス"};
  for (std::size_t k = 0; k < jewels.size(); ++k) rows.push_back({4400 + 4 * static_cast<std::int32_t>(k), 1, 99, jewels[k]});
  for (std::size_t k = 0; k < items.size(); ++k) rows.push_back({4800 + 4 * static_cast<std::int32_t>(k), 1, 99, items[k]});
  const std::vector<std::tuple<std::int32_t, int, std::int32_t, std::string>> block = {
      {0, 1, 1, "登場フラグ"}, {4, 2, 999, "体力"}, {8, 2, 999, "体力"}, {12, 2, 999, "知恵"},
      {16, 2, 999, "神聖"}, {20, 2, 999, "勝利"}, {24, 2, 999, "信頼"}, {32, 4, 99999, "経験値"},
      {36, 2, 999, "効力"}, {40, 2, 999, "機敏"},
  };
  const std::vector<std::string> characters = {"マリエ", "ナネット", "ソフィア", "主人公"};
  for (std::size_t c = 0; c < characters.size(); ++c)
    for (const auto& [at, width, max, label] : block)
      rows.push_back({8400 + 400 * static_cast<std::int32_t>(c) + at, width, max, characters[c] + ":" + label});
  std::sort(rows.begin(), rows.end());
  return rows;
}

}  // namespace

TEST(Layout, EveryFieldHasTheFormatsOffsetWidthRangeAndName) {
  const auto table = FromTable();
  const auto format = FromFormat();
  ASSERT_EQ(table.size(), format.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].offset, format[i].offset) << format[i].label;
    EXPECT_EQ(table[i].width, format[i].width) << format[i].label;
    EXPECT_EQ(table[i].max, format[i].max) << format[i].label;
    EXPECT_EQ(table[i].label, format[i].label) << format[i].offset;
  }

  // No byte belongs to two fields, and the last one touched is the protagonist's 機敏.
  std::set<std::int32_t> bytes;
  for (const auto& r : table)
    for (int b = 0; b < r.width; ++b) EXPECT_TRUE(bytes.insert(r.offset + b).second) << r.offset + b;
  EXPECT_EQ(*bytes.rbegin(), 9641);
  EXPECT_EQ(layout::kHighestByte, 9641);
  EXPECT_EQ(layout::kMinimumFileSize, 9642);
}

TEST(Layout, CarriesTheEditorsBindingsAndTexts) {
  // Status editor: control, Offset it sets (0: the character block), position, width.
  const std::vector<std::tuple<std::string, std::int32_t, std::int32_t, int>> status = {
      {"ComboBox1", 0, 0, 1}, {"Edit1", 0, 4, 2}, {"Edit2", 0, 8, 2}, {"Edit3", 0, 24, 2},
      {"Edit4", 0, 40, 2}, {"Edit5", 0, 36, 2}, {"Edit6", 0, 32, 4}, {"Edit7", 0, 12, 2},
      {"Edit8", 0, 16, 2}, {"Edit9", 0, 20, 2}, {"Edit10", 4004, 0, 1}, {"Edit11", 4004, 4, 1},
      {"Edit12", 4016, 0, 1}, {"Edit13", 4016, 4, 1}, {"Edit14", 4040, 0, 4},
  };
  std::vector<std::tuple<std::string, std::int32_t, std::int32_t, int>> bound;
  for (const auto& f : layout::kCharacterFields) bound.emplace_back(f.control, f.base, f.position, f.width);
  for (const auto& f : layout::kPurseFields) bound.emplace_back(f.control, f.base, f.position, f.width);
  EXPECT_EQ(bound, status);
  EXPECT_EQ(layout::kCharacterFields[0].kind, layout::FieldKind::kChoice);
  for (std::size_t i = 1; i < layout::kCharacterFields.size(); ++i)
    EXPECT_EQ(layout::kCharacterFields[i].kind, layout::FieldKind::kNumber);
  EXPECT_EQ(layout::kCharacters[layout::kProtagonist].name, "主人公");
  EXPECT_EQ(layout::kAppearanceChoices[0], "未登場");
  EXPECT_EQ(layout::kAppearanceChoices[1], "登   場");
  EXPECT_EQ(layout::kPurseFields[0].unit, "月");
  EXPECT_EQ(layout::kPurseFields[1].unit, "日");
  EXPECT_EQ(layout::kPurseFields[4].unit, "Ｇ");

  // Item editor: EditN at Offset 4400 (N = 1 ... 16) or 4800 (N = 17 ... 52), position 4·k.
  for (std::size_t k = 0; k < layout::kJewels.size(); ++k)
    EXPECT_EQ(layout::kJewels[k].control, "Edit" + std::to_string(k + 1));
  for (std::size_t k = 0; k < layout::kItems.size(); ++k)
    EXPECT_EQ(layout::kItems[k].control, "Edit" + std::to_string(k + 17));
  EXPECT_EQ(layout::kItems[16].label, "アイのテッツイ");
  EXPECT_EQ(layout::kItems[16].control, "Edit33");
  EXPECT_EQ(layout::kItemGroups[2], "ＩＴＥＭ３");
}
