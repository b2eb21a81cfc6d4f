#pragma once

// A save loaded, saved over by the game, then loaded again with a read that fails, on either
// platform: the image still holds the first save's bytes, so the write that follows must still
// see the game's save as a change and ask before it overwrites it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "support/file_time.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace mirut::test {

// Calls reload() while the reads of save fail in the platform's own way (a hook, a holder).
using WhileReadsOfFail = std::function<void(const std::string& save, const std::function<void()>& reload)>;

inline void ExpectAFailedReloadToLeaveTheGamesSaveAChange(const WhileReadsOfFail& whileReadsFail) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    bool sameTime;        // the game's save has the size and time of the one loaded
    bool otherLoadFirst;  // a load of another file failed in between
  } cases[] = {
      {"a later time", false, false},
      {"the same size and time, other bytes", true, false},
      {"after a failed load of another file", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    WriteAll(save, PatternBytes(9642));
    const auto loadedAt = ToWholeSecond(save);
    TQevFileDump image;
    TQevBackUpFile backup;
    SaveSession session(image, backup, dir.File("history"));
    image.FileName = save;
    ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
    image.SetDataAsUShort(0x1234, 4);  // an edit not yet written
    const std::string edited = ImageBytes(image);
    if (c.otherLoadFirst) {
      image.FileName = dir.File("MIRUT02.DAT");
      ASSERT_FALSE(image.ReadFile());
      image.FileName = save;
    }

    WriteAll(save, OtherBytes(9642));  // the game saves
    fs::last_write_time(save, c.sameTime ? loadedAt : loadedAt + std::chrono::seconds(10));
    whileReadsFail(save, [&] {
      EXPECT_FALSE(image.ReadFile());
      EXPECT_TRUE(ImageBytes(image) == edited);
    });
    EXPECT_EQ(session.ChangeOnDisk(), DiskChange::kChanged);
  }
}

}  // namespace mirut::test
