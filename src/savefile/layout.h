#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// The save file's format: which bytes the editors read and write, how wide each field is, what
// it means and which values the range check accepts. The editors bind their controls from these
// tables and nowhere else name an offset. Every field is an unsigned little-endian integer; all
// other bytes of the file are opaque and written back unchanged.
namespace mirut::layout {

enum class FieldKind {
  kNumber,  // an edit field holding decimal text
  kChoice,  // a list whose selected index is the value
};

// One field as an editor binds it: it sets the image's Offset to base and passes position.
struct Field {
  std::string_view control;  // the editor's control bound to the field
  std::int32_t base;         // 0 for the fields of a character block, which the block's start replaces
  std::int32_t position;
  int width;                 // 1, 2 or 4 bytes
  std::int32_t max;          // the largest value the range check accepts; the smallest is 0
  std::string_view label;    // the label naming the field
  std::string_view unit = {};  // the text right of the field, if any
  FieldKind kind = FieldKind::kNumber;
};

// Calendar and purse, in the status editor's binding order (Edit10 ... Edit14). Read and
// written with every character tab, shown only with the protagonist's.
inline constexpr std::array<Field, 5> kPurseFields{{
    {"Edit10", 4004, 0, 1, 12, "日付", "月"},
    {"Edit11", 4004, 4, 1, 31, "日付", "日"},
    {"Edit12", 4016, 0, 1, 10, "行動回数", "／"},
    {"Edit13", 4016, 4, 1, 10, "行動回数"},
    {"Edit14", 4040, 0, 4, 99999999, "ＭＯＮＥＹ", "Ｇ"},
}};

struct Character {
  std::string_view name;  // also the caption of its tab
  std::int32_t base;      // the block's first byte
};

inline constexpr std::array<Character, 4> kCharacters{{
    {"マリエ", 8400},
    {"ナネット", 8800},
    {"ソフィア", 9200},
    {"主人公", 9600},
}};
// The tab that also shows the calendar and purse.
inline constexpr int kProtagonist = 3;

// The appearance flag's entries; the byte holds the index of the selected one.
inline constexpr std::array<std::string_view, 2> kAppearanceChoices{"未登場", "登   場"};

// A character block, relative to its start, in the status editor's binding order
// (ComboBox1, Edit1 ... Edit9). Bytes not listed are not touched.
inline constexpr std::array<Field, 10> kCharacterFields{{
    {"ComboBox1", 0, 0, 1, 1, "登場フラグ", {}, FieldKind::kChoice},
    {"Edit1", 0, 4, 2, 999, "体力", "／"},
    {"Edit2", 0, 8, 2, 999, "体力"},
    {"Edit3", 0, 24, 2, 999, "信頼"},
    {"Edit4", 0, 40, 2, 999, "機敏"},
    {"Edit5", 0, 36, 2, 999, "効力"},
    {"Edit6", 0, 32, 4, 99999, "経験値"},
    {"Edit7", 0, 12, 2, 999, "知恵"},
    {"Edit8", 0, 16, 2, 999, "神聖"},
    {"Edit9", 0, 20, 2, 999, "勝利"},
}};

// Jewel and item counts: one byte each, 4 bytes apart; the three bytes after each are not
// touched. The item editor's EditN is jewel N-1 (N = 1 ... 16) and item N-17 (N = 17 ... 52).
inline constexpr std::int32_t kJewelBase = 4400;
inline constexpr std::int32_t kItemBase = 4800;
inline constexpr std::int32_t kCountMax = 99;

inline constexpr std::array<Field, 16> kJewels{{
    {"Edit1", kJewelBase, 0, 1, kCountMax, "アメシスト"},
    {"Edit2", kJewelBase, 4, 1, kCountMax, "アクアマリン"},
    {"Edit3", kJewelBase, 8, 1, kCountMax, "オブシディアン"},
    {"Edit4", kJewelBase, 12, 1, kCountMax, "ジェイド"},
    {"Edit5", kJewelBase, 16, 1, kCountMax, "エメラルド"},
    {"Edit6", kJewelBase, 20, 1, kCountMax, "サファイア"},
    {"Edit7", kJewelBase, 24, 1, kCountMax, "ガーネット"},
    {"Edit8", kJewelBase, 28, 1, kCountMax, "アゲイト"},
    {"Edit9", kJewelBase, 32, 1, kCountMax, "アンバー"},
    {"Edit10", kJewelBase, 36, 1, kCountMax, "オニキス"},
    {"Edit11", kJewelBase, 40, 1, kCountMax, "ラピスラズリ"},
    {"Edit12", kJewelBase, 44, 1, kCountMax, "オパール"},
    {"Edit13", kJewelBase, 48, 1, kCountMax, "クリスタル"},
    {"Edit14", kJewelBase, 52, 1, kCountMax, "トパーズ"},
    {"Edit15", kJewelBase, 56, 1, kCountMax, "ルビー"},
    {"Edit16", kJewelBase, 60, 1, kCountMax, "ダイヤモンド"},
}};

inline constexpr std::array<Field, 36> kItems{{
    {"Edit17", kItemBase, 0, 1, kCountMax, "ヘンなカタマリ"},
    {"Edit18", kItemBase, 4, 1, kCountMax, "キのツエ"},
    {"Edit19", kItemBase, 8, 1, kCountMax, "テツのフライパン"},
    {"Edit20", kItemBase, 12, 1, kCountMax, "ショートソード"},
    {"Edit21", kItemBase, 16, 1, kCountMax, "カオスワインド"},
    {"Edit22", kItemBase, 20, 1, kCountMax, "ジュピタースタッフ"},
    {"Edit23", kItemBase, 24, 1, kCountMax, "ビックサイズ"},
    {"Edit24", kItemBase, 28, 1, kCountMax, "ホーリーケトル"},
    {"Edit25", kItemBase, 32, 1, kCountMax, "ワシのハバタキ"},
    {"Edit26", kItemBase, 36, 1, kCountMax, "アルメリッククラウン"},
    {"Edit27", kItemBase, 40, 1, kCountMax, "フラワーデストロイアー"},
    {"Edit28", kItemBase, 44, 1, kCountMax, "イン・ザ・ヘッド"},
    {"Edit29", kItemBase, 48, 1, kCountMax, "マーズトーチ"},
    {"Edit30", kItemBase, 52, 1, kCountMax, "フォーススクエアー"},
    {"Edit31", kItemBase, 56, 1, kCountMax, "ポセイドンアドベンチャー"},
    {"Edit32", kItemBase, 60, 1, kCountMax, "クライム・ザ・マウンテン"},
    {"Edit33", kItemBase, 64, 1, kCountMax, "アイのテッツイ"},
    {"Edit34", kItemBase, 68, 1, kCountMax, "ヒートローズ"},
    {"Edit35", kItemBase, 72, 1, kCountMax, "シシのヒビき"},
    {"Edit36", kItemBase, 76, 1, kCountMax, "アルマフロデイトウスのメグミ"},
    {"Edit37", kItemBase, 80, 1, kCountMax, "ローズスノー"},
    {"Edit38", kItemBase, 84, 1, kCountMax, "アルケミックマジック"},
    {"Edit39", kItemBase, 88, 1, kCountMax, "パワーキャンディー"},
    {"Edit40", kItemBase, 92, 1, kCountMax, "セイなのギャウケツのアメ"},
    {"Edit41", kItemBase, 96, 1, kCountMax, "ゲンシツのイズミ"},
    {"Edit42", kItemBase, 100, 1, kCountMax, "アルケミック・トライアングル"},
    {"Edit43", kItemBase, 104, 1, kCountMax, "マーキュリードロップ"},
    {"Edit44", kItemBase, 108, 1, kCountMax, "テンにノボるトリ"},
    {"Edit45", kItemBase, 112, 1, kCountMax, "ハクチョウがミチビくショウカ"},
    {"Edit46", kItemBase, 116, 1, kCountMax, "ホウジョウのタイヨウ"},
    {"Edit47", kItemBase, 120, 1, kCountMax, "ラブ・アンド・ゲーム"},
    {"Edit48", kItemBase, 124, 1, kCountMax, "テンのフンヌ"},
    {"Edit49", kItemBase, 128, 1, kCountMax, "ヴィーナスのホウヨウ"},
    {"Edit50", kItemBase, 132, 1, kCountMax, "フィロソフィールーム"},
    {"Edit51", kItemBase, 136, 1, kCountMax, "テンシのウモウ"},
    {"Edit52", kItemBase, 140, 1, kCountMax, "ベビーフェイス"},
}};

// The item editor shows the items in three groups of twelve, in order.
inline constexpr std::array<std::string_view, 3> kItemGroups{"ＩＴＥＭ１", "ＩＴＥＭ２", "ＩＴＥＭ３"};
inline constexpr int kItemsPerGroup = 12;

// The highest byte any editor touches; a file must be one longer for every field to lie inside.
inline constexpr std::int32_t kHighestByte = 9641;
inline constexpr std::int32_t kMinimumFileSize = kHighestByte + 1;
// No save comes near this: a larger file is something else, and held whole it would cost the
// window seconds and as much memory as the file is long.
inline constexpr std::uint64_t kMaximumFileSize = 16 * 1024 * 1024;

// Whether a file of size bytes can be a whole save: every field inside it, and within the bound.
constexpr bool FitsASave(std::uint64_t size) {
  return size >= static_cast<std::uint64_t>(kMinimumFileSize) && size <= kMaximumFileSize;
}

namespace detail {

constexpr bool NamesEdit(std::string_view control, int n) {
  if (control.substr(0, 4) != "Edit") return false;
  int value = 0;
  for (const char c : control.substr(4)) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return control.size() > 4 && value == n;
}

template <std::size_t N>
constexpr bool EveryFourBytesFrom(const std::array<Field, N>& fields, std::int32_t base, int firstEdit) {
  for (std::size_t k = 0; k < N; ++k) {
    const Field& f = fields[k];
    if (f.base != base || f.position != 4 * static_cast<std::int32_t>(k) || f.width != 1 ||
        !NamesEdit(f.control, firstEdit + static_cast<int>(k)))
      return false;
  }
  return true;
}

template <std::size_t N>
constexpr std::int32_t LastByte(const std::array<Field, N>& fields, std::int32_t base) {
  std::int32_t last = 0;
  for (const Field& f : fields) last = std::max(last, base + f.base + f.position + f.width - 1);
  return last;
}

}  // namespace detail

static_assert(detail::EveryFourBytesFrom(kJewels, kJewelBase, 1));
static_assert(detail::EveryFourBytesFrom(kItems, kItemBase, 17));
static_assert(kItems.size() == kItemGroups.size() * kItemsPerGroup);
static_assert(std::max({detail::LastByte(kPurseFields, 0), detail::LastByte(kJewels, 0),
                        detail::LastByte(kItems, 0),
                        detail::LastByte(kCharacterFields, kCharacters.back().base)}) == kHighestByte);

// Stable ASCII names of the fields, for scripts (the command-line tool), each list in the order
// of its table above: a character's field is "<character>.<field>", the calendar and purse are
// the protagonist's.
inline constexpr std::array<std::string_view, 4> kCharacterKeys{"marie", "nanette", "sophia", "hero"};
inline constexpr std::array<std::string_view, 10> kCharacterFieldKeys{
    "appear", "hp", "hp_max", "trust", "agility", "potency", "exp", "wisdom", "holiness", "victory"};
inline constexpr std::array<std::string_view, 5> kPurseKeys{
    "hero.month", "hero.day", "hero.actions", "hero.actions_max", "hero.money"};
inline constexpr std::array<std::string_view, 16> kJewelKeys{
    "jewel.amethyst", "jewel.aquamarine", "jewel.obsidian", "jewel.jade",
    "jewel.emerald", "jewel.sapphire", "jewel.garnet", "jewel.agate",
    "jewel.amber", "jewel.onyx", "jewel.lapis_lazuli", "jewel.opal",
    "jewel.crystal", "jewel.topaz", "jewel.ruby", "jewel.diamond"};
inline constexpr std::array<std::string_view, 36> kItemKeys{
    "item.01", "item.02", "item.03", "item.04", "item.05", "item.06", "item.07", "item.08", "item.09",
    "item.10", "item.11", "item.12", "item.13", "item.14", "item.15", "item.16", "item.17", "item.18",
    "item.19", "item.20", "item.21", "item.22", "item.23", "item.24", "item.25", "item.26", "item.27",
    "item.28", "item.29", "item.30", "item.31", "item.32", "item.33", "item.34", "item.35", "item.36"};

static_assert(kCharacterKeys.size() == kCharacters.size());
static_assert(kCharacterFieldKeys.size() == kCharacterFields.size());
static_assert(kPurseKeys.size() == kPurseFields.size());
static_assert(kJewelKeys.size() == kJewels.size());
static_assert(kItemKeys.size() == kItems.size());

}  // namespace mirut::layout
