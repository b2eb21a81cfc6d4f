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
  std::string_view key;      // stable ASCII name for scripts (the command-line tool): whole, or
                             // in a character block the part after the character's key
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
    {"Edit10", "hero.month", 4004, 0, 1, 12, "日付", "月"},
    {"Edit11", "hero.day", 4004, 4, 1, 31, "日付", "日"},
    {"Edit12", "hero.actions", 4016, 0, 1, 10, "行動回数", "／"},
    {"Edit13", "hero.actions_max", 4016, 4, 1, 10, "行動回数"},
    {"Edit14", "hero.money", 4040, 0, 4, 99999999, "ＭＯＮＥＹ", "Ｇ"},
}};

struct Character {
  std::string_view name;  // also the caption of its tab
  std::string_view key;   // a field of its block is "<key>.<field's key>"
  std::int32_t base;      // the block's first byte
};

inline constexpr std::array<Character, 4> kCharacters{{
    {"マリエ", "marie", 8400},
    {"ナネット", "nanette", 8800},
    {"ソフィア", "sophia", 9200},
    {"主人公", "hero", 9600},
}};
// The tab that also shows the calendar and purse.
inline constexpr int kProtagonist = 3;

// The appearance flag's entries; the byte holds the index of the selected one.
inline constexpr std::array<std::string_view, 2> kAppearanceChoices{"未登場", "登   場"};

// A character block, relative to its start, in the status editor's binding order
// (ComboBox1, Edit1 ... Edit9). Bytes not listed are not touched.
inline constexpr std::array<Field, 10> kCharacterFields{{
    {"ComboBox1", "appear", 0, 0, 1, 1, "登場フラグ", {}, FieldKind::kChoice},
    {"Edit1", "hp", 0, 4, 2, 999, "体力", "／"},
    {"Edit2", "hp_max", 0, 8, 2, 999, "体力"},
    {"Edit3", "trust", 0, 24, 2, 999, "信頼"},
    {"Edit4", "agility", 0, 40, 2, 999, "機敏"},
    {"Edit5", "potency", 0, 36, 2, 999, "効力"},
    {"Edit6", "exp", 0, 32, 4, 99999, "経験値"},
    {"Edit7", "wisdom", 0, 12, 2, 999, "知恵"},
    {"Edit8", "holiness", 0, 16, 2, 999, "神聖"},
    {"Edit9", "victory", 0, 20, 2, 999, "勝利"},
}};

// Jewel and item counts: one byte each, 4 bytes apart; the three bytes after each are not
// touched. The item editor's EditN is jewel N-1 (N = 1 ... 16) and item N-17 (N = 17 ... 52).
inline constexpr std::int32_t kJewelBase = 4400;
inline constexpr std::int32_t kItemBase = 4800;
inline constexpr std::int32_t kCountMax = 99;

inline constexpr std::array<Field, 16> kJewels{{
    {"Edit1", "jewel.amethyst", kJewelBase, 0, 1, kCountMax, "アメシスト"},
    {"Edit2", "jewel.aquamarine", kJewelBase, 4, 1, kCountMax, "アクアマリン"},
    {"Edit3", "jewel.obsidian", kJewelBase, 8, 1, kCountMax, "オブシディアン"},
    {"Edit4", "jewel.jade", kJewelBase, 12, 1, kCountMax, "ジェイド"},
    {"Edit5", "jewel.emerald", kJewelBase, 16, 1, kCountMax, "エメラルド"},
    {"Edit6", "jewel.sapphire", kJewelBase, 20, 1, kCountMax, "サファイア"},
    {"Edit7", "jewel.garnet", kJewelBase, 24, 1, kCountMax, "ガーネット"},
    {"Edit8", "jewel.agate", kJewelBase, 28, 1, kCountMax, "アゲイト"},
    {"Edit9", "jewel.amber", kJewelBase, 32, 1, kCountMax, "アンバー"},
    {"Edit10", "jewel.onyx", kJewelBase, 36, 1, kCountMax, "オニキス"},
    {"Edit11", "jewel.lapis_lazuli", kJewelBase, 40, 1, kCountMax, "ラピスラズリ"},
    {"Edit12", "jewel.opal", kJewelBase, 44, 1, kCountMax, "オパール"},
    {"Edit13", "jewel.crystal", kJewelBase, 48, 1, kCountMax, "クリスタル"},
    {"Edit14", "jewel.topaz", kJewelBase, 52, 1, kCountMax, "トパーズ"},
    {"Edit15", "jewel.ruby", kJewelBase, 56, 1, kCountMax, "ルビー"},
    {"Edit16", "jewel.diamond", kJewelBase, 60, 1, kCountMax, "ダイヤモンド"},
}};

inline constexpr std::array<Field, 36> kItems{{
    {"Edit17", "item.01", kItemBase, 0, 1, kCountMax, "ヘンなカタマリ"},
    {"Edit18", "item.02", kItemBase, 4, 1, kCountMax, "キのツエ"},
    {"Edit19", "item.03", kItemBase, 8, 1, kCountMax, "テツのフライパン"},
    {"Edit20", "item.04", kItemBase, 12, 1, kCountMax, "ショートソード"},
    {"Edit21", "item.05", kItemBase, 16, 1, kCountMax, "カオスワインド"},
    {"Edit22", "item.06", kItemBase, 20, 1, kCountMax, "ジュピタースタッフ"},
    {"Edit23", "item.07", kItemBase, 24, 1, kCountMax, "ビックサイズ"},
    {"Edit24", "item.08", kItemBase, 28, 1, kCountMax, "ホーリーケトル"},
    {"Edit25", "item.09", kItemBase, 32, 1, kCountMax, "ワシのハバタキ"},
    {"Edit26", "item.10", kItemBase, 36, 1, kCountMax, "アルメリッククラウン"},
    {"Edit27", "item.11", kItemBase, 40, 1, kCountMax, "フラワーデストロイアー"},
    {"Edit28", "item.12", kItemBase, 44, 1, kCountMax, "イン・ザ・ヘッド"},
    {"Edit29", "item.13", kItemBase, 48, 1, kCountMax, "マーズトーチ"},
    {"Edit30", "item.14", kItemBase, 52, 1, kCountMax, "フォーススクエアー"},
    {"Edit31", "item.15", kItemBase, 56, 1, kCountMax, "ポセイドンアドベンチャー"},
    {"Edit32", "item.16", kItemBase, 60, 1, kCountMax, "クライム・ザ・マウンテン"},
    {"Edit33", "item.17", kItemBase, 64, 1, kCountMax, "アイのテッツイ"},
    {"Edit34", "item.18", kItemBase, 68, 1, kCountMax, "ヒートローズ"},
    {"Edit35", "item.19", kItemBase, 72, 1, kCountMax, "シシのヒビき"},
    {"Edit36", "item.20", kItemBase, 76, 1, kCountMax, "アルマフロデイトウスのメグミ"},
    {"Edit37", "item.21", kItemBase, 80, 1, kCountMax, "ローズスノー"},
    {"Edit38", "item.22", kItemBase, 84, 1, kCountMax, "アルケミックマジック"},
    {"Edit39", "item.23", kItemBase, 88, 1, kCountMax, "パワーキャンディー"},
    {"Edit40", "item.24", kItemBase, 92, 1, kCountMax, "セイなのギャウケツのアメ"},
    {"Edit41", "item.25", kItemBase, 96, 1, kCountMax, "ゲンシツのイズミ"},
    {"Edit42", "item.26", kItemBase, 100, 1, kCountMax, "アルケミック・トライアングル"},
    {"Edit43", "item.27", kItemBase, 104, 1, kCountMax, "マーキュリードロップ"},
    {"Edit44", "item.28", kItemBase, 108, 1, kCountMax, "テンにノボるトリ"},
    {"Edit45", "item.29", kItemBase, 112, 1, kCountMax, "ハクチョウがミチビくショウカ"},
    {"Edit46", "item.30", kItemBase, 116, 1, kCountMax, "ホウジョウのタイヨウ"},
    {"Edit47", "item.31", kItemBase, 120, 1, kCountMax, "ラブ・アンド・ゲーム"},
    {"Edit48", "item.32", kItemBase, 124, 1, kCountMax, "テンのフンヌ"},
    {"Edit49", "item.33", kItemBase, 128, 1, kCountMax, "ヴィーナスのホウヨウ"},
    {"Edit50", "item.34", kItemBase, 132, 1, kCountMax, "フィロソフィールーム"},
    {"Edit51", "item.35", kItemBase, 136, 1, kCountMax, "テンシのウモウ"},
    {"Edit52", "item.36", kItemBase, 140, 1, kCountMax, "ベビーフェイス"},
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

}  // namespace mirut::layout
