// Whether the file about to be written is still what the image was read from (or last wrote):
// the stamp ReadFile and WriteFile leave, and the write sequence's comparison with the disk by
// size, modification time and the bytes themselves.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "platform/folders.h"
#include "support/file_time.h"
#include "support/image.h"
#include "support/param_name.h"
#include "support/temp_dir.h"

using mirut::SaveSession;
using mirut::TQevFileDump;
using mirut::test::PatternBytes;
using mirut::test::WriteAll;
using Change = mirut::DiskChange;

namespace {

namespace fs = std::filesystem;

void ShiftTime(const std::string& file, std::chrono::seconds by) {
  fs::last_write_time(file, fs::last_write_time(file) + by);
}

struct Scene {
  mirut::test::TempDir dir;
  std::string file = dir.File("MIRUT01.DAT");
  std::string original = PatternBytes(9642);
  TQevFileDump image;
  mirut::TQevBackUpFile backup;
  SaveSession session{image, backup, dir.File("history")};

  Change Now() const { return session.ChangeOnDisk(); }
};

struct Case {
  const char* name;
  bool thereWhenRead;
  std::function<void(Scene&)> meanwhile;
  Change expected;
};

const Case kChanges[] = {
    {"nothing happened", true, [](Scene&) {}, Change::kNone},
    {"the same bytes written again, the time kept",
     true,
     [](Scene& s) {
       const auto when = fs::last_write_time(s.file);
       WriteAll(s.file, s.original);
       fs::last_write_time(s.file, when);
     },
     Change::kNone},
    {"longer by a byte", true, [](Scene& s) { WriteAll(s.file, s.original + "x"); }, Change::kChanged},
    {"other bytes, the same size and time",
     true,
     [](Scene& s) {
       const auto when = fs::last_write_time(s.file);
       std::string other = s.original;
       other[9000] = static_cast<char>(~other[9000]);
       WriteAll(s.file, other);
       fs::last_write_time(s.file, when);
     },
     Change::kChanged},
    {"the time alone", true, [](Scene& s) { ShiftTime(s.file, std::chrono::seconds(10)); }, Change::kChanged},
    {"removed", true, [](Scene& s) { fs::remove(s.file); }, Change::kGone},
    {"a folder in its place", true,
     [](Scene& s) {
       fs::remove(s.file);
       fs::create_directory(s.file);
     },
     Change::kGone},
    {"not there then, not there now", false, [](Scene&) {}, Change::kNone},
    {"not there then, made since", false, [](Scene& s) { WriteAll(s.file, s.original); }, Change::kAppeared},
    {"another name given without reading it", true,
     [](Scene& s) {
       s.image.FileName = s.dir.File("MIRUT02.DAT");
       WriteAll(s.image.FileName, "other");
     },
     Change::kNone},
};

class ChangeRow : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ChangeRow, TheFileAsItWasReadAgainstWhatStandsThereNow) {
  const Case& c = GetParam();
  Scene s;
  if (c.thereWhenRead) {
    WriteAll(s.file, s.original);
    mirut::test::ToWholeSecond(s.file);  // so that it can be set back as it was
  }
  s.image.FileName = s.file;
  EXPECT_EQ(s.image.ReadFile(), c.thereWhenRead);
  ASSERT_TRUE(s.image.Stamp);
  EXPECT_EQ(s.image.Stamp->present, c.thereWhenRead);
  c.meanwhile(s);
  EXPECT_EQ(s.Now(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(ChangeOnDisk, ChangeRow, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return mirut::test::TestName(info.param.name); });

TEST(ChangeOnDisk, AWriteIsWhatTheNextWriteComparesWith) {
  Scene s;
  WriteAll(s.file, s.original);
  s.image.FileName = s.file;
  ASSERT_TRUE(s.image.ReadFile());
  s.image.SetDataAsUChar(7, 4404);
  ShiftTime(s.file, std::chrono::seconds(-10));  // someone else's write, an older clock
  ASSERT_EQ(s.Now(), Change::kChanged);
  ASSERT_TRUE(s.image.WriteFile());
  EXPECT_EQ(s.Now(), Change::kNone);
  ASSERT_TRUE(s.image.Stamp && s.image.Stamp->hash);
  EXPECT_EQ(s.image.Stamp->size, 9642u);
  const std::string written = mirut::test::ImageBytes(s.image);
  EXPECT_EQ(*s.image.Stamp->hash, mirut::ContentHash(reinterpret_cast<const unsigned char*>(written.data()),
                                                     written.size()));

  // A typed name that was not there, written: then it is there, as written.
  s.image.FileName = s.dir.File("NEW.DAT");
  EXPECT_FALSE(s.image.ReadFile());
  ASSERT_TRUE(s.image.WriteFile());
  EXPECT_EQ(s.Now(), Change::kNone);
  WriteAll(s.image.FileName, "the game's");
  EXPECT_EQ(s.Now(), Change::kChanged);
}

// The image still holds the bytes of the file it was read from when a load of it fails: the
// removal and the game's save that follows are changes to that file, not a new one.
TEST(ChangeOnDisk, AFailedReloadOfARemovedFileStillComparesWithWhatWasRead) {
  Scene s;
  WriteAll(s.file, s.original);
  s.image.FileName = s.file;
  ASSERT_TRUE(s.image.ReadFile());
  fs::remove(s.file);
  EXPECT_FALSE(s.image.ReadFile());
  EXPECT_EQ(s.Now(), Change::kGone);
  WriteAll(s.file, mirut::test::OtherBytes(s.original.size()));
  EXPECT_EQ(s.Now(), Change::kChanged);
}

TEST(ChangeOnDisk, TheStateOfARegularFileOnly) {
  mirut::test::TempDir dir;
  const std::string file = dir.File("MIRUT01.DAT");
  WriteAll(file, "12345");
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24));
  const auto state = mirut::platform::RegularFileState(file);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->size, 5u);
  // Nanoseconds since 1970 on every platform: a day ago, give or take a minute.
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::int64_t day = 24ll * 3600 * 1'000'000'000;
  EXPECT_NEAR(static_cast<double>(now - state->modified), static_cast<double>(day), 60e9);
  EXPECT_EQ(mirut::platform::RegularFileState(dir.path()), std::nullopt);
  EXPECT_EQ(mirut::platform::RegularFileState(dir.File("none")), std::nullopt);
}
