// The save session's write: whatever stands at the save when it writes is either what was read
// (or last written, or agreed to) or left standing with a copy of it kept; and one writer at a
// time per save.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "platform/folders.h"
#include "platform/save_lock.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace mirut::test {
namespace {

using Outcome = SaveSession::Outcome;

// Members are built top to bottom, so the home is isolated before anything else runs, and the
// session comes last because it works on the image and backup above it. The tests change those two
// directly, and the session sees the changes.
struct Scene {
  IsolatedHome home;
  TempDir dir;
  std::string save = dir.File("MIRUT01.DAT");
  std::string history = dir.File("history");
  TQevFileDump image;
  TQevBackUpFile backup;
  SaveSession session{image, backup, history};

  // Searches by content, not by name, and lists the history afresh on each call, so it also sees
  // copies made since the last one.
  bool SomeCopyHolds(const std::string& bytes) const {
    for (const auto& c : BackupHistory(history).List(save))
      if (ReadAll(c.path) == bytes) return true;
    return false;
  }
};

// The first is made with the same 9642 as the content read, so a changed length cannot be what
// gives the change away.
const std::string kGames = OtherBytes(9642);
const std::string kGamesAgain = OtherBytes(9650);

TEST(SaveSession, AWriteReplacesOnlyWhatWasReadOrAgreedToAndKeepsWhatItFinds) {
  const struct {
    const char* name;
    bool thereWhenRead;
    const std::string* beforeTheCheck;  // the game's save before the check, agreed to write over
    const std::string* betweenCheckAndWrite;
    Outcome::Kind expected;
    const std::string* left;  // on disk afterwards; nullptr: the image
  } cases[] = {
      {"as read", true, nullptr, nullptr, Outcome::kWritten, nullptr},
      {"the game saves between the check and the write", true, nullptr, &kGames, Outcome::kChangedOnDisk, &kGames},
      {"a name that was not there, made meanwhile", false, nullptr, &kGames, Outcome::kChangedOnDisk, &kGames},
      {"a change agreed to", true, &kGames, nullptr, Outcome::kWritten, nullptr},
      {"a change agreed to, then another", true, &kGames, &kGamesAgain, Outcome::kChangedOnDisk, &kGamesAgain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    if (c.thereWhenRead) WriteAll(s.save, PatternBytes(9642));
    s.image.FileName = s.save;
    // In the row without a file the read fails, yet the session must still take "no file" as the
    // state it started from.
    EXPECT_EQ(s.image.ReadFile(), c.thereWhenRead);
    Fill(s.image, PatternBytes(9642) + "edited");
    bool agreed = false;
    if (c.beforeTheCheck) {
      WriteAll(s.save, *c.beforeTheCheck);
      // Asking without agreement only reports the change. The second check below, with agreed set,
      // is the one that makes the .BAK.
      const SaveSession::Checked asked = s.session.CheckBeforeWrite(s.save);
      ASSERT_EQ(asked.change, DiskChange::kChanged);
      EXPECT_FALSE(asked.backedUp) << "a .BAK before the question was answered";
      agreed = true;
    }
    const SaveSession::Checked checked = s.session.CheckBeforeWrite(s.save, agreed);
    // Only the row with no file at the check has nothing to back up.
    EXPECT_EQ(checked.backedUp, c.thereWhenRead);
    if (c.betweenCheckAndWrite) WriteAll(s.save, *c.betweenCheckAndWrite);
    // Agreement covers just the bytes present at the check: in the last row agreed is true, but
    // the write finds kGamesAgain instead of kGames and must refuse.
    const Outcome outcome = s.session.Write({agreed, true});
    EXPECT_EQ(outcome.kind, c.expected) << outcome.message;
    EXPECT_EQ(outcome.historyProblem, "");
    EXPECT_TRUE(ReadAll(s.save) == (c.left ? *c.left : ImageBytes(s.image)));
    if (c.left) {
      EXPECT_TRUE(s.SomeCopyHolds(*c.left)) << "what the write found has no copy";
    }
    if (c.beforeTheCheck && c.expected == Outcome::kWritten) {
      EXPECT_TRUE(s.SomeCopyHolds(*c.beforeTheCheck)) << "what was written over has no copy";
    }
  }
}

// Write after write, with a .BAK and without one, the history keeps the first copy and the 20
// newest, the bound the README promises.
TEST(SaveSession, EveryWriteKeepsTheHistoryWithinItsBound) {
  for (const bool bak : {true, false}) {
    SCOPED_TRACE(bak ? "with a .BAK" : "no .BAK can be made");
    Scene s;
    WriteAll(s.save, PatternBytes(9642));
    if (!bak) {
      // A directory occupying the backup's name makes the .BAK fail, while the write itself must
      // still succeed.
      ASSERT_TRUE(std::filesystem::create_directory(s.dir.File("MIRUT01.BAK")));
    }
    s.image.FileName = s.save;
    ASSERT_TRUE(s.image.ReadFile());
    for (int round = 0; round < 25; ++round) {
      Fill(s.image, PatternBytes(9642) + std::to_string(round));
      const SaveSession::Checked checked = s.session.CheckBeforeWrite(s.save);
      ASSERT_EQ(checked.backedUp, bak);
      // No agreement is needed in later rounds, though the file was read only once: the session's
      // own last write counts as the known content.
      const Outcome outcome = s.session.Write({false, true});
      ASSERT_EQ(outcome.kind, Outcome::kWritten) << outcome.message;
    }
    const auto copies = BackupHistory(s.history).List(s.save);
    // The 25 writes replace the original and then the contents ending in "0" to "23". The original
    // plus the 20 newest, "4" to "23", makes 21; "24" is still the save itself.
    ASSERT_EQ(copies.size(), 21u);
    EXPECT_TRUE(copies.front().first);
    EXPECT_EQ(ReadAll(copies.front().path), PatternBytes(9642));
    EXPECT_EQ(ReadAll(copies.back().path), PatternBytes(9642) + "23") << "the newest copy is not the last replaced";
  }
}

TEST(SaveSession, AnotherWriterOfTheSaveHoldsTheWriteBack) {
  Scene s;
  WriteAll(s.save, PatternBytes(9642));
  const std::string lockPath = SaveSession::LockPathFor(s.save);
  ASSERT_NE(lockPath, "");
  EXPECT_NE(lockPath.find(s.home.DataDir()), std::string::npos);
  // Has to stay in scope to the end of the test, since both the Lock and the check below must meet
  // a held lock.
  platform::SaveLock other(lockPath, 0);
  ASSERT_TRUE(other.held());
  EXPECT_FALSE(s.session.Lock(s.save, 50));
  s.image.FileName = s.save;
  ASSERT_TRUE(s.image.ReadFile());
  EXPECT_TRUE(s.session.CheckBeforeWrite(s.save).busy);
  // A busy check must stop before the backup step, so no MIRUT01.BAK may appear beside
  // MIRUT01.DAT.
  EXPECT_FALSE(platform::RegularFileSize(s.save.substr(0, s.save.rfind('.')) + ".BAK").has_value());
}

}  // namespace
}  // namespace mirut::test
