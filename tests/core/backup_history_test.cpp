// The backup history: one folder per save that names it, the first copy kept for good, no copy
// twice, the recent ones within their bounds, and failures that leave a message instead.
#include "components/backup_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "components/pathsplit.h"
#include "platform/file_access.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "support/image.h"
#include "support/temp_dir.h"

using mirut::BackupHistory;
using mirut::platform::CanonicalPath;
using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;
using mirut::platform::ListFolder;
using mirut::platform::PathSeparator;
using mirut::test::PatternBytes;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace {

// The bounds the README promises the player, held here rather than the constants behind them.
constexpr std::size_t kRecentPromised = 20;
constexpr std::uint64_t kRecentBytesPromised = 64ull << 20;

std::string Sep() { return std::string(1, PathSeparator()); }

std::string NameOf(const std::string& path) {
  const mirut::PathParts parts = mirut::SplitPath(path);
  return parts.name + parts.extension;
}

std::string FolderOf(const std::string& path) {
  const mirut::PathParts parts = mirut::SplitPath(path);
  const std::string folder = parts.drive + parts.directory;
  return folder.substr(0, folder.size() - 1);
}

bool LooksLikeATime(const std::string& when) {
  if (when.size() != 19) return false;
  for (std::size_t i = 0; i < when.size(); ++i) {
    const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '9';
    if (expected == '9' ? (when[i] < '0' || when[i] > '9') : when[i] != expected) return false;
  }
  return true;
}

// A save and a history root of their own.
struct Fixture {
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");
  std::string root = dir.File("history");
  BackupHistory history{root};
};

}  // namespace

TEST(BackupHistory, TheFirstCopyIsMarkedAndItsFolderNamesTheSave) {
  Fixture f;
  const std::string original = PatternBytes(9642);
  WriteAll(f.save, original);
  const std::string copy = f.history.Keep(f.save);
  ASSERT_FALSE(copy.empty()) << f.history.ErrMsg;
  EXPECT_EQ(ReadAll(copy), original);

  // <root>/MIRUT01.DAT-<8 hex digits>/MIRUT01_000001_<date>_<time>_first.DAT
  const std::string folder = FolderOf(copy);
  EXPECT_EQ(FolderOf(folder), f.root);
  const std::string folderName = NameOf(folder);
  ASSERT_EQ(folderName.size(), std::string("MIRUT01.DAT-").size() + 8) << folderName;
  EXPECT_EQ(folderName.rfind("MIRUT01.DAT-", 0), 0u) << folderName;
  EXPECT_EQ(folder, f.history.FolderFor(f.save));
  const std::string name = NameOf(copy);
  EXPECT_EQ(name.rfind("MIRUT01_000001_", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 10), "_first.DAT") << name;

  // A person can tell whose copies these are.
  std::string note = ReadAll(folder + Sep() + "path.txt");
  while (!note.empty() && (note.back() == '\n' || note.back() == '\r')) note.pop_back();
  EXPECT_EQ(note, CanonicalPath(f.save).value());

  const auto copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].path, copy);
  EXPECT_TRUE(copies[0].first);
  EXPECT_EQ(copies[0].size, original.size());
  EXPECT_TRUE(LooksLikeATime(copies[0].when)) << copies[0].when;
  EXPECT_EQ(name.substr(15, 19), copies[0].when.substr(0, 10) + "_" + copies[0].when.substr(11, 2) + "-" +
                                     copies[0].when.substr(14, 2) + "-" + copies[0].when.substr(17, 2));
}

TEST(BackupHistory, TheSameBytesAreKeptOnceAndChangedOnesAgain) {
  Fixture f;
  WriteAll(f.save, "first state");
  const std::string first = f.history.Keep(f.save);
  EXPECT_EQ(f.history.Keep(f.save), first) << "the newest copy already holds these bytes";
  WriteAll(f.save, "second state");
  const std::string second = f.history.Keep(f.save);
  EXPECT_NE(second, first);
  EXPECT_EQ(f.history.Keep(f.save), second);
  WriteAll(f.save, "first state");  // back to what the first copy holds: newer than the newest
  const std::string third = f.history.Keep(f.save);
  EXPECT_NE(third, first);

  const auto copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].path, first);
  EXPECT_EQ(copies[1].path, second);
  EXPECT_EQ(copies[2].path, third);
  EXPECT_TRUE(copies[0].first);
  EXPECT_FALSE(copies[1].first);
  EXPECT_FALSE(copies[2].first);
  EXPECT_EQ(ReadAll(copies[2].path), "first state");
  EXPECT_EQ(NameOf(second).rfind("MIRUT01_000002_", 0), 0u);
}

// Of the later copies only the newest 20 stay; the player's original stays always.
TEST(BackupHistory, RecentCopiesAreBoundedInNumberAndTheFirstStays) {
  Fixture f;
  std::vector<std::string> made;
  const std::size_t rounds = kRecentPromised + 6;
  for (std::size_t i = 0; i <= rounds; ++i) {
    WriteAll(f.save, "state " + std::to_string(i));
    made.push_back(f.history.Keep(f.save));
    ASSERT_FALSE(made.back().empty()) << f.history.ErrMsg;
  }
  const auto copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), kRecentPromised + 1);
  EXPECT_EQ(copies.front().path, made.front());
  EXPECT_EQ(ReadAll(copies.front().path), "state 0");
  // The newest 20, in order.
  for (std::size_t i = 1; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i].path, made[made.size() - kRecentPromised + i - 1]);
  }
}

// Large saves: the recent copies stay within 64 MiB, all that fit, except that the newest stays
// even when it alone is larger.
TEST(BackupHistory, RecentCopiesAreBoundedInBytesButTheNewestStays) {
  Fixture f;
  WriteAll(f.save, "the original");
  const std::string original = f.history.Keep(f.save);
  std::string half = PatternBytes(static_cast<std::size_t>(kRecentBytesPromised / 2 - 1));
  std::vector<std::string> made;
  for (int i = 0; i < 3; ++i) {
    half[0] = static_cast<char>(i);
    WriteAll(f.save, half);
    made.push_back(f.history.Keep(f.save));
    ASSERT_FALSE(made.back().empty()) << f.history.ErrMsg;
    const auto copies = f.history.List(f.save);
    // Two of them fit within the bound together; a third does not, and the oldest goes.
    ASSERT_EQ(copies.size(), i == 0 ? 2u : 3u) << "after copy " << i;
    EXPECT_EQ(copies[0].path, original);
    EXPECT_EQ(copies.back().path, made.back());
    if (i > 0) {
      EXPECT_EQ(copies[1].path, made[i - 1]);
    }
  }

  WriteAll(f.save, PatternBytes(static_cast<std::size_t>(kRecentBytesPromised) + 1));
  const std::string huge = f.history.Keep(f.save);
  const auto copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].path, original);
  EXPECT_EQ(copies[1].path, huge);
  EXPECT_EQ(copies[1].size, kRecentBytesPromised + 1);
}

TEST(BackupHistory, EachSaveHasAFolderOfItsOwnAndOthersFilesThereAreLeftAlone) {
  Fixture f;
  const std::string sub = f.dir.File("other");
  ASSERT_TRUE(mirut::platform::MakeFolders(sub));
  const std::string twin = sub + Sep() + "MIRUT01.DAT";  // the same name in another folder
  WriteAll(f.save, "one");
  WriteAll(twin, "two");
  const std::string one = f.history.Keep(f.save);
  const std::string two = f.history.Keep(twin);
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  EXPECT_NE(FolderOf(one), FolderOf(two));
  EXPECT_EQ(f.history.List(f.save).size(), 1u);
  EXPECT_EQ(f.history.List(twin).size(), 1u);

  // A note of the user's and a name that only looks like a copy are no copies.
  const std::string folder = FolderOf(one);
  WriteAll(folder + Sep() + "README.txt", "mine");
  WriteAll(folder + Sep() + "MIRUT01_x_2026-01-01_00-00-00.DAT", "mine too");
  for (int i = 0; i < static_cast<int>(BackupHistory::kMaxRecent) + 2; ++i) {
    WriteAll(f.save, "state " + std::to_string(i));
    f.history.Keep(f.save);
  }
  EXPECT_EQ(ReadAll(folder + Sep() + "README.txt"), "mine");
  EXPECT_EQ(ReadAll(folder + Sep() + "MIRUT01_x_2026-01-01_00-00-00.DAT"), "mine too");
  EXPECT_EQ(f.history.List(f.save).size(), BackupHistory::kMaxRecent + 1);
}

// Two paths with one hash: the folder's note says it is another save's, so this one moves on.
// A path of either system's form, also one not written as this program writes it, is a path.
TEST(BackupHistory, AFolderThatNamesAnotherSaveIsNotShared) {
  for (const char* note : {"C:\\SOMEWHERE\\ELSE\\MIRUT01.DAT\n", "/somewhere/else/MIRUT01.DAT\n",
                           "\\\\server\\share\\MIRUT01.DAT", "d:/saves/MIRUT01.DAT\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(note)));
    Fixture f;
    WriteAll(f.save, "mine");
    const std::string taken = f.history.FolderFor(f.save);
    ASSERT_TRUE(mirut::platform::MakeFolders(taken));
    WriteAll(taken + Sep() + "path.txt", note);
    WriteAll(taken + Sep() + "MIRUT01_000001_2020-01-01_00-00-00_first.DAT", "not mine");
    const std::string copy = f.history.Keep(f.save);
    EXPECT_EQ(FolderOf(copy), taken + "-2");
    EXPECT_EQ(f.history.List(f.save).size(), 1u);
    EXPECT_TRUE(f.history.List(f.save)[0].first);
    EXPECT_EQ(ReadAll(taken + Sep() + "path.txt"), note);
  }
}

TEST(BackupHistory, JapaneseNamesKeepTheirCharacters) {
  Fixture f;
  const std::string name = "記録ソフィア.DAT";
  const std::string save = f.dir.File(name);
  WriteAll(save, "data");
  const std::string copy = f.history.Keep(save);
  ASSERT_FALSE(copy.empty()) << f.history.ErrMsg;
  EXPECT_EQ(ReadAll(copy), "data");
  const std::string folderName = NameOf(FolderOf(copy));
  const std::string upperName = NameOf(CanonicalPath(save).value());  // Windows names ignore case
  EXPECT_EQ(folderName.rfind(upperName + "-", 0), 0u) << folderName;
  EXPECT_EQ(FolderOf(FolderOf(copy)), f.root);
}

// The save's name in its folder's name is cut to 64 bytes, but never inside a character.
TEST(BackupHistory, ALongNameIsCutBetweenCharactersInItsFolderName) {
  std::string kanji21, emoji15, emoji16;
  for (int i = 0; i < 21; ++i) kanji21 += "記";
  for (int i = 0; i < 16; ++i) (i < 15 ? emoji15 : emoji16) += "\xF0\x9F\x98\x80";
  emoji16 = emoji15 + emoji16;
  const struct {
    const char* what;
    std::string name, kept;
  } cases[] = {
      {"a kanji across byte 64", kanji21 + "録.DAT", kanji21},
      {"ASCII up to byte 64 after the kanji", kanji21 + "X録.DAT", kanji21 + "X"},
      {"an emoji across byte 64", std::string(62, 'A') + "\xF0\x9F\x98\x80.DAT", std::string(62, 'A')},
      {"emoji up to byte 64", emoji16 + ".DAT", emoji16},
      {"emoji, then ASCII cut at byte 64", emoji15 + "X.DAT", emoji15 + "X.DA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string save = f.dir.File(c.name);
    WriteAll(save, "data");
    const std::string copy = f.history.Keep(save);
    ASSERT_FALSE(copy.empty()) << f.history.ErrMsg;
    const std::string folderName = NameOf(FolderOf(copy));
    EXPECT_EQ(folderName.substr(0, folderName.size() - 9), c.kept);
    EXPECT_EQ(folderName[folderName.size() - 9], '-');
    EXPECT_EQ(f.history.List(save).size(), 1u);
  }
}

TEST(BackupHistory, NothingToCopyOrNowhereToPutItIsAMessage) {
  Fixture f;
  EXPECT_EQ(f.history.Keep(f.dir.File("MISSING.DAT")), "");
  EXPECT_EQ(f.history.ErrMsg,
            "履歴に保存するファイル「" + f.dir.File("MISSING.DAT") + "」を読み込めません。");
  EXPECT_TRUE(ListFolder(f.root).empty());

  WriteAll(f.save, "data");
  WriteAll(f.root, "a file where the history's folder should be");
  const std::string folder = f.history.FolderFor(f.save);
  EXPECT_EQ(f.history.Keep(f.save), "");
  EXPECT_EQ(f.history.ErrMsg, "履歴フォルダ「" + folder + "」を作成できません。");
}

TEST(BackupHistory, LivesInTheUsersDataFolder) {
  mirut::test::IsolatedHome home;
  EXPECT_EQ(BackupHistory().Root(), home.DataDir() + Sep() + "mirut_e" + Sep() + "backups");
}

// A write that keeps the old bytes itself, where the plan says: the copy holds exactly what the
// write replaced, is the first one, and a name that is taken already is never written over.
TEST(BackupHistory, AWriteKeepsWhatItReplacesWhereThePlanSays) {
  Fixture f;
  const std::string before = PatternBytes(9642), after = PatternBytes(9700).substr(58);
  WriteAll(f.save, before);
  const BackupHistory::Planned planned = f.history.PlanCopy(f.save);
  ASSERT_FALSE(planned.keepAt.empty()) << f.history.ErrMsg;
  EXPECT_TRUE(planned.existing.empty());
  const auto* bytes = reinterpret_cast<const unsigned char*>(after.data());
  ASSERT_EQ(WriteWholeFile(f.save, bytes, after.size(), {}, planned.keepAt), FileStatus::kOk);
  EXPECT_EQ(ReadAll(f.save), after);
  EXPECT_EQ(ReadAll(planned.keepAt), before);
  const auto copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].first);

  // The newest copy holds what the save holds now: nothing new to keep.
  const std::string kept = f.history.Keep(f.save);
  const BackupHistory::Planned again = f.history.PlanCopy(f.save);
  EXPECT_TRUE(again.keepAt.empty());
  EXPECT_EQ(again.existing, kept);

  // Someone's file under the planned name stays as it is; the write goes on without the copy.
  WriteAll(f.save, before);
  const BackupHistory::Planned taken = f.history.PlanCopy(f.save);
  ASSERT_FALSE(taken.keepAt.empty());
  WriteAll(taken.keepAt, "not a copy");
  EXPECT_EQ(WriteWholeFile(f.save, bytes, after.size(), {}, taken.keepAt), FileStatus::kOk);
  EXPECT_EQ(ReadAll(taken.keepAt), "not a copy");
  EXPECT_EQ(ReadAll(f.save), after);
}

// Copies are numbered up to 18 digits. The last number is still handed out and read back; past
// it a copy fails with a message, rather than being made under a name that is never listed,
// pruned or put back, or that a second copy in the same second writes over.
TEST(BackupHistory, TheLastNumberIsTheLastCopyAndThenCopiesFail) {
  Fixture f;
  WriteAll(f.save, "the original");
  const std::string original = f.history.Keep(f.save);
  ASSERT_FALSE(original.empty()) << f.history.ErrMsg;
  const std::string folder = FolderOf(original);
  WriteAll(folder + Sep() + "MIRUT01_999999999999999998_2020-01-01_00-00-00.DAT", "next to last");

  WriteAll(f.save, "the last");
  const std::string last = f.history.Keep(f.save);
  ASSERT_EQ(last.rfind(folder + Sep() + "MIRUT01_999999999999999999_", 0), 0u) << last;
  auto copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[2].path, last);
  EXPECT_EQ(copies[2].number, 999999999999999999ull);
  EXPECT_EQ(ReadAll(last), "the last");

  const std::string full = "履歴フォルダ「" + folder + "」の通し番号が上限に達したため、履歴に保存できません。";
  for (const char* state : {"one more", "and another in the same second"}) {
    SCOPED_TRACE(state);
    WriteAll(f.save, state);
    f.history.ErrMsg.clear();
    EXPECT_EQ(f.history.Keep(f.save), "");
    EXPECT_EQ(f.history.ErrMsg, full);
    f.history.ErrMsg.clear();
    const BackupHistory::Planned planned = f.history.PlanCopy(f.save);
    EXPECT_EQ(planned.keepAt, "");
    EXPECT_EQ(planned.existing, "");
    EXPECT_EQ(f.history.ErrMsg, full);
  }
  EXPECT_EQ(ListFolder(folder).size(), 4u) << "no copy under a name that is not read back";
  EXPECT_EQ(ReadAll(last), "the last");

  // The same bytes as the newest copy need no number, and pruning still sees every copy.
  WriteAll(f.save, "the last");
  EXPECT_EQ(f.history.Keep(f.save), last);
  f.history.Prune(f.save);
  copies = f.history.List(f.save);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].path, original);
}

// path.txt as written, or as an editor may leave it, names an ordinary save.
TEST(BackupHistory, ANoteWithAnyLineEndNamesAnOrdinarySave) {
  for (const char* end : {"\n", "\r\n", "", "\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    Fixture f;
    WriteAll(f.save, "now");
    const std::string folder = f.history.FolderFor(f.save);
    ASSERT_TRUE(mirut::platform::MakeFolders(folder));
    WriteAll(folder + Sep() + "path.txt", CanonicalPath(f.save).value() + end);
    const std::string first = folder + Sep() + "MIRUT01_000001_2020-01-01_00-00-00_first.DAT";
    WriteAll(first, "the original");
    EXPECT_EQ(f.history.FolderFor(f.save), folder);
    ASSERT_FALSE(f.history.Keep(f.save).empty()) << f.history.ErrMsg;
    const auto copies = f.history.List(f.save);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].path, first);
  }
}

// The save's folder removed or renamed: its history is still found, under the folder its full
// path gave before, however the path is spelled now.
TEST(BackupHistory, AHistoryIsFoundWhenTheSavesFolderIsGone) {
  const struct {
    const char* what;
    bool rename;          // else removed
    bool parentGoes;      // the folder above the save's goes, not the save's own
    const char* spelled;  // the save's path below the test's folder, "/" for the separator
  } cases[] = {
      {"folder removed", false, false, "games/saves/MIRUT01.DAT"},
      {"folder renamed", true, false, "games/saves/MIRUT01.DAT"},
      {"its parent renamed", true, true, "games/saves/MIRUT01.DAT"},
      {"spelled with . and ..", false, false, "games/./saves/old/../MIRUT01.DAT"},
      {"spelled with doubled separators", true, true, "games//saves/MIRUT01.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string games = f.dir.File("games"), saves = games + Sep() + "saves";
    ASSERT_TRUE(mirut::platform::MakeFolders(saves));
    const std::string save = saves + Sep() + "MIRUT01.DAT";
    WriteAll(save, "the original");
    const std::string copy = f.history.Keep(save);
    ASSERT_FALSE(copy.empty()) << f.history.ErrMsg;
    const std::string folder = FolderOf(copy);

    std::error_code ec;
    const std::string gone = c.parentGoes ? games : saves;
    if (c.rename) {
      std::filesystem::rename(gone, gone + ".moved", ec);
    } else {
      std::filesystem::remove_all(gone, ec);
    }
    ASSERT_FALSE(ec) << ec.message();

    std::string spelled = f.dir.path() + Sep() + c.spelled;
    std::replace(spelled.begin(), spelled.end(), '/', PathSeparator());
    EXPECT_EQ(f.history.FolderFor(spelled), folder);
    const auto copies = f.history.List(spelled);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].path, copy);
    EXPECT_TRUE(copies[0].first);
  }
}

// A note that is no path at all says nothing of whose folder it is: the folder named after the
// save is still the save's, its copies found and added to, and its note written anew.
TEST(BackupHistory, AFolderWhoseNoteIsGarbageIsStillTheSaves) {
  const struct {
    const char* what;
    std::string note;
  } cases[] = {
      {"empty", ""},
      {"line ends only", "\r\n"},
      {"binary", std::string("\x00\x01\xFF\xFE PK\x03\x04", 10)},
      {"text, not a path", "the save of my second game\n"},
      {"a bare name", "MIRUT01.DAT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    WriteAll(f.save, "the original");
    const std::string first = f.history.Keep(f.save);
    ASSERT_FALSE(first.empty()) << f.history.ErrMsg;
    const std::string folder = FolderOf(first);
    WriteAll(folder + Sep() + "path.txt", c.note);

    EXPECT_EQ(f.history.FolderFor(f.save), folder);
    ASSERT_EQ(f.history.List(f.save).size(), 1u);
    WriteAll(f.save, "later");
    const std::string later = f.history.Keep(f.save);
    EXPECT_EQ(FolderOf(later), folder);
    const auto copies = f.history.List(f.save);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].path, first);
    EXPECT_TRUE(copies[0].first);
    EXPECT_EQ(ReadAll(folder + Sep() + "path.txt"), CanonicalPath(f.save).value() + "\n");
  }
}

// "_first" marks the oldest copy there is. A write may name two copies before it makes either
// (the bytes it replaced, and bytes it found there instead), and the first may not stay.
TEST(BackupHistory, TheFirstMarkIsOnTheOldestCopyThereIs) {
  const struct {
    const char* what;
    bool secondNamedInAnEmptyFolder;
    bool firstStays;
  } cases[] = {
      {"the first copy went again (its bytes were put back)", false, false},
      {"both named in an empty folder, both made", true, true},
      {"both named in an empty folder, the first never made", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    WriteAll(f.save, "the original");
    BackupHistory::Planned plan = f.history.PlanCopy(f.save);
    ASSERT_FALSE(plan.keepAt.empty()) << f.history.ErrMsg;
    std::string second;
    if (c.secondNamedInAnEmptyFolder) second = f.history.NewCopyName(plan);
    WriteAll(plan.keepAt, "the original");
    if (!c.secondNamedInAnEmptyFolder) second = f.history.NewCopyName(plan);
    ASSERT_FALSE(second.empty()) << f.history.ErrMsg;
    WriteAll(second, "found there instead");
    if (!c.firstStays) {
      ASSERT_TRUE(mirut::platform::RemoveFile(plan.keepAt));
    }
    f.history.Prune(plan);

    const auto copies = f.history.List(f.save);
    ASSERT_EQ(copies.size(), c.firstStays ? 2u : 1u);
    EXPECT_TRUE(copies[0].first);
    EXPECT_EQ(ReadAll(copies[0].path), c.firstStays ? "the original" : "found there instead");
    if (c.firstStays) {
      EXPECT_FALSE(copies[1].first);
    }
    EXPECT_EQ(ReadAll(copies.back().path), "found there instead");
    // The mark stays where it is put: the next write's copy is no first one.
    WriteAll(f.save, "later");
    ASSERT_FALSE(f.history.Keep(f.save).empty()) << f.history.ErrMsg;
    EXPECT_FALSE(f.history.List(f.save).back().first);
  }
}
