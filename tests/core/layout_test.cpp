// The layout table as a whole: no byte belongs to two fields, every field lies inside the file
// and holds every value its range check lets through, and each editor binds a control to one
// field only. Where each field lies and what it is called is checked through the editors
// themselves (tests/app), against the format as the game writes it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "savefile/layout.h"

namespace layout = mirut::layout;

namespace {

// Every field with the absolute offset of its first byte, and a name to report it by.
struct Placed {
  std::string name;
  std::int32_t offset;
  const layout::Field* field;
};

std::vector<Placed> EveryField() {
  std::vector<Placed> all;
  for (const auto& c : layout::kCharacters)
    for (const auto& f : layout::kCharacterFields)
      all.push_back({std::string(c.name) + ":" + std::string(f.control), c.base + f.base + f.position, &f});
  for (const auto& f : layout::kPurseFields) all.push_back({"purse:" + std::string(f.control), f.base + f.position, &f});
  for (const auto& f : layout::kJewels) all.push_back({"jewel:" + std::string(f.control), f.base + f.position, &f});
  for (const auto& f : layout::kItems) all.push_back({"item:" + std::string(f.control), f.base + f.position, &f});
  return all;
}

}  // namespace

TEST(Layout, NoTwoFieldsShareAByteAndEachHoldsItsWholeRange) {
  std::map<std::int32_t, std::string> owner;
  std::int32_t highest = 0;
  for (const Placed& p : EveryField()) {
    SCOPED_TRACE(p.name);
    const layout::Field& f = *p.field;
    EXPECT_TRUE(f.width == 1 || f.width == 2 || f.width == 4) << f.width;
    EXPECT_GT(f.max, 0);
    // A value the check lets through must be stored whole, not cut to the field's width.
    EXPECT_LE(static_cast<std::uint64_t>(f.max), (std::uint64_t{1} << (8 * f.width)) - 1);
    EXPECT_FALSE(f.label.empty());
    EXPECT_GE(p.offset, 0);
    for (int b = 0; b < f.width; ++b) {
      const auto [at, fresh] = owner.emplace(p.offset + b, p.name);
      EXPECT_TRUE(fresh) << "byte " << p.offset + b << " also belongs to " << at->second;
    }
    highest = std::max(highest, p.offset + f.width - 1);
  }
  EXPECT_EQ(highest, layout::kHighestByte);
  EXPECT_EQ(layout::kMinimumFileSize, layout::kHighestByte + 1);
  // A character's fields stay inside its block: the next block starts after the last of them.
  for (std::size_t c = 1; c < layout::kCharacters.size(); ++c) {
    for (const auto& f : layout::kCharacterFields)
      EXPECT_LT(f.position + f.width, layout::kCharacters[c].base - layout::kCharacters[c - 1].base) << f.control;
  }
}

TEST(Layout, EachEditorBindsEveryControlToOneFieldAndEveryChoiceToItsEntries) {
  std::set<std::string_view> status;
  for (const auto& f : layout::kCharacterFields) EXPECT_TRUE(status.insert(f.control).second) << f.control;
  for (const auto& f : layout::kPurseFields) EXPECT_TRUE(status.insert(f.control).second) << f.control;
  std::set<std::string_view> items;
  for (const auto& f : layout::kJewels) EXPECT_TRUE(items.insert(f.control).second) << f.control;
  for (const auto& f : layout::kItems) EXPECT_TRUE(items.insert(f.control).second) << f.control;
  EXPECT_EQ(items.size(), layout::kJewels.size() + layout::kItems.size());

  // The byte of a list holds the index of its entry: the range check admits each entry, no more.
  int choices = 0;
  for (const auto& f : layout::kCharacterFields) {
    if (f.kind != layout::FieldKind::kChoice) continue;
    ++choices;
    EXPECT_EQ(f.max + 1, static_cast<std::int32_t>(layout::kAppearanceChoices.size())) << f.control;
  }
  EXPECT_EQ(choices, 1);
  for (const auto& f : layout::kPurseFields) EXPECT_EQ(f.kind, layout::FieldKind::kNumber) << f.control;
  EXPECT_LT(layout::kProtagonist, static_cast<int>(layout::kCharacters.size()));
}
