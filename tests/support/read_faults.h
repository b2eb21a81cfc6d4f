#pragma once

// A read that a broken disk spoils, on either platform: the loaded image must stay as it was,
// since the editors would write a half-read one back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "components/qevfileio.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/restore.h"
#include "support/temp_dir.h"

namespace mirut::test {

// Loads a save and edits the image, lets breakReads() spoil the reads that follow, then loads
// another file: the load fails with the read error and the edited image is exactly as it was.
inline void ExpectAFailedReadKeepsTheImage(const std::function<void()>& breakReads) {
  TempDir dir;
  WriteAll(dir.File("old.dat"), PatternBytes(9642));
  WriteAll(dir.File("new.dat"), std::string(12000, 'N'));
  TQevFileDump image;
  image.FileName = dir.File("old.dat");
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  image.SetDataAsUShort(0x1234, 4);  // an edit not yet written
  const std::string before = ImageBytes(image);
  breakReads();
  image.FileName = dir.File("new.dat");
  EXPECT_FALSE(image.ReadFile());
  EXPECT_EQ(image.ErrMsg, kReadError);
  EXPECT_TRUE(ImageBytes(image) == before);
}

// The same for each of the named reads in turn, put in the place of the save-file access's own
// (hooks.read) with calls, which they may count by, set to 0.
template <class Read, class Hooks>
void ExpectEachFailedReadKeepsTheImage(Hooks& hooks, int& calls,
                                       const std::vector<std::pair<const char*, Read>>& reads) {
  for (const auto& [what, read] : reads) {
    SCOPED_TRACE(what);
    const Restore saved(hooks);
    ExpectAFailedReadKeepsTheImage([&, read = read] {
      calls = 0;
      hooks.read = read;
    });
  }
}

}  // namespace mirut::test
