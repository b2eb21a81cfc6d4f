// The POSIX store: a registry export file under XDG_CONFIG_HOME.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/regstore.h"
#include "support/posix_process.h"
#include "support/posix_store.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::platform::Registry;

namespace {
// Drives Registry against a real export file in a temporary home and checks both what the accessor
// returns and what the file holds afterwards. A test usually plants a file with PlantStore, opens
// the key, reads or writes integers, then reads the raw text or opens the key with a new Registry
// to see what reached the disk. OpenKey takes a flag: with false the key must already be there,
// with true it may be created for writing. Files that cannot be read in full, concurrent writers,
// read-only files and a moved root are covered as well.
constexpr const char* kKey = "SOFTWARE\\QEV\\MIRUT_E\\UNIT1";

// Gives full paths in name order. The test of the newest three copies compares them in that order,
// so the names must sort by age.
std::vector<std::string> BrokenCopies(const IsolatedHome& home) {
  std::vector<std::string> names;
  for (const std::string& name : Names(StoreFolder(home)))
    if (name.rfind("registry.reg.broken-", 0) == 0) names.push_back(StoreFolder(home) + "/" + name);
  std::sort(names.begin(), names.end());
  return names;
}

// UTF-16 of ASCII text.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (char c : ascii) {
    // ASCII has a zero high byte, so W (0x57) becomes 57 00 in little-endian order and 00 57 in
    // big-endian order.
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

}  // namespace

TEST(PosixRegistry, StoresAnExportFileInTheXdgConfigFolder) {
  IsolatedHome home;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  ASSERT_TRUE(reg.WriteInteger("Top", 430));
  EXPECT_EQ(Registry::Location(), StoreFile(home));
  // The accessor is still open here, so the value must be on disk when WriteInteger returns, not
  // only after the key is closed.
  const std::string text = ReadAll(StoreFile(home));
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  // Callers pass the path without a root; the file holds it under HKEY_LOCAL_MACHINE. 430 is
  // written as eight hex digits, 000001ae.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:000001ae\n"),
            std::string::npos) << text;
}

TEST(PosixRegistry, OnlyDwordValuesReadAsIntegers) {
  IsolatedHome home;
  // The binary value holds the same four bytes as a little-endian 100, and the string holds
  // digits, yet neither may be converted. Only the dword 0x64 reads as 100.
  PlantStore(home,
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n"
        "\"Top\"=\"12\"\n\"Left\"=hex:64,00,00,00\n\"Width\"=dword:00000064\n");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.ReadInteger("Top"));
  EXPECT_FALSE(reg.ReadInteger("Left"));
  EXPECT_EQ(reg.ReadInteger("Width"), 100);
}

// What can be read is read; a file with lines that a rewrite would lose is kept aside, byte for
// byte, before the new one is written, and the keys it held go on into the new one.
TEST(PosixRegistry, AFileThatCannotBeReadWholeIsKeptAsideBeforeItIsReplaced) {
  const std::string other = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Name\"=\"x\"\n\n";
  const std::string unit1 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Left\"=dword:00000005\n";
  const std::string export5 = "Windows Registry Editor Version 5.00\n\n" + other + unit1;
  // A copy is kept only when some line was lost in reading. The UTF-16 rows read in full, so they
  // are replaced without one although the new file is in another encoding. The first row passes
  // its length because its data starts with a zero byte.
  const struct {
    const char* what;
    std::string bytes;
    bool keptAside;
    bool readsOther;  // the other key and Left are read, and carried into the new file
  } cases[] = {
      {"not an export at all", std::string("\x00\x01garbage[", 9), true, false},
      {"a dword written 0x64", export5 + "\"Width\"=dword:0x64\n", true, true},
      {"a dword of nine digits", export5 + "\"Width\"=dword:123456789\n", true, true},
      {"UTF-16LE without a mark", Utf16(export5, false), false, true},
      {"UTF-16BE", "\xFE\xFF" + Utf16(export5, true), false, true},
      {"a well-formed export", export5, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IsolatedHome home;
    PlantStore(home, c.bytes);
    {
      Registry reg;
      // Opening without creating succeeds only if the key was found in what could be read. When it
      // fails, ReadInteger gives an empty optional, which the next check relies on.
      EXPECT_EQ(reg.OpenKey(kKey, false), c.readsOther);
      EXPECT_EQ(reg.ReadInteger("Left"), c.readsOther ? std::optional<std::int32_t>(5) : std::nullopt);
      // In two rows Width is on the damaged line and in the others it is absent, so no row may
      // give a value for it.
      EXPECT_FALSE(reg.ReadInteger("Width"));
    }
    {
      // Two writes are made but at most one copy is expected below: after the first write the
      // store reads in full, and the second has nothing to save.
      Registry reg;
      EXPECT_TRUE(reg.OpenKey(kKey, true));
      EXPECT_TRUE(reg.WriteInteger("Top", 1));
      EXPECT_TRUE(reg.WriteInteger("Width", 2));
    }
    std::vector<std::string> kept;
    for (const std::string& f : BrokenCopies(home)) kept.push_back(ReadAll(f));
    EXPECT_EQ(kept, c.keptAside ? std::vector<std::string>{c.bytes} : std::vector<std::string>{});
    const std::string now = ReadAll(StoreFile(home));
    EXPECT_EQ(now.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    EXPECT_EQ(now.find("\"Name\"=\"x\"") != std::string::npos, c.readsOther) << now;
    // A new accessor reads the file again, so these values come from disk and not from what the
    // writer held.
    Registry reg;
    EXPECT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("Top"), 1);
    EXPECT_EQ(reg.ReadInteger("Width"), 2);
    EXPECT_EQ(reg.ReadInteger("Left"), c.readsOther ? std::optional<std::int32_t>(5) : std::nullopt);
  }
}

TEST(PosixRegistry, OnlyTheNewestThreeBrokenFilesAreKept) {
  IsolatedHome home;
  // Each round plants a new unreadable file over the store that the round before had written, so
  // five copies are made in all and the two oldest must go.
  for (int n = 1; n <= 5; ++n) {
    PlantStore(home, "broken " + std::to_string(n));
    Registry reg;
    EXPECT_TRUE(reg.OpenKey(kKey, true));
    EXPECT_TRUE(reg.WriteInteger("Top", n));
    EXPECT_TRUE(reg.WriteInteger("Left", n));  // the copy is made once, before the first change
  }
  std::vector<std::string> kept;
  for (const std::string& f : BrokenCopies(home)) kept.push_back(ReadAll(f));
  // The contents show which copies stayed. A second copy in a round would hold the rewritten store
  // instead of the planted text and break this list.
  EXPECT_EQ(kept, (std::vector<std::string>{"broken 3", "broken 4", "broken 5"}));
}

// A store that is no file to read is neither read nor replaced, and nothing waits on it.
TEST(PosixRegistry, AStoreThatIsNoRegularFileIsLeftAlone) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    IsolatedHome home;
    ::mkdir(StoreFolder(home).c_str(), 0700);
    // Opening a FIFO to read normally blocks until a writer comes, and there is none here, so a
    // store that does not check the file type first would hang this test.
    const std::string file = StoreFile(home);
    if ((fifo ? ::mkfifo(file.c_str(), 0600) : ::mkdir(file.c_str(), 0700)) != 0) {
      ADD_FAILURE() << "cannot make it";
      continue;
    }
    Registry reg;
    EXPECT_FALSE(reg.OpenKey(kKey, false));
    EXPECT_FALSE(reg.OpenKey(kKey, true));
    EXPECT_FALSE(reg.WriteInteger("Top", 1));
    struct stat st {};
    // lstat looks at the entry without opening it, so the check itself cannot block on the FIFO.
    EXPECT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
    EXPECT_TRUE(BrokenCopies(home).empty());
  }
}

TEST(PosixRegistry, RepeatedKeysAndValuesReadAsTheLastAndAreWrittenBackOnce) {
  IsolatedHome home;
  PlantStore(home,
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:00000001\n\"Left\"=dword:00000002\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:00000003\n\"top\"=dword:00000004\n");
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    // Top goes through 1, 3 and then 4 by way of the lower-case "top", and the last one wins. Left
    // stands only in the first section and must survive the second.
    EXPECT_EQ(reg.ReadInteger("Top"), 4);
    EXPECT_EQ(reg.ReadInteger("Left"), 2);
    // One write is enough to have the whole file written anew, which merges the repeated sections
    // and values.
    ASSERT_TRUE(reg.WriteInteger("Left", 7));
  }
  const std::string text = ReadAll(StoreFile(home));
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]"), 1u) << text;
  EXPECT_EQ(count("\"Top\"=dword:00000004"), 1u) << text;
  EXPECT_EQ(count("\"Left\"=dword:00000007"), 1u) << text;
  // Two dwords in all: no older Top or Left may remain under any spelling.
  EXPECT_EQ(count("dword:"), 2u) << text;
  EXPECT_TRUE(BrokenCopies(home).empty()) << "nothing that was read is lost";
}

// Several copies of the program saving at the same time: every read-modify-write of one
// accessor happens as a whole, so no change is lost, and every call that said it stored a value
// did.
TEST(PosixRegistry, ConcurrentWritersLoseNoUpdate) {
  IsolatedHome home;
  constexpr int kWriters = 4, kRounds = 50;
  // Each of the 4 writers makes 50 rounds, so a shared Count of 200 means that no increment was
  // overwritten by another process.
  EXPECT_TRUE(WritersAtOnce(kKey, kWriters, kRounds, true)) << "a write reported failure";
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Count"), kWriters * kRounds);
  int missing = 0;
  // An empty optional compares unequal to r, so a value that is absent counts as missing just as a
  // wrong one does.
  for (int w = 0; w < kWriters; ++w)
    for (int r = 0; r < kRounds; ++r) missing += reg.ReadInteger(WriterValueName(w, r)) != r;
  EXPECT_EQ(missing, 0);
}

// One restore reads the store once: an accessor answers from what it read when it opened the key.
TEST(PosixRegistry, AnOpenKeyAnswersFromWhatItRead) {
  IsolatedHome home;
  const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n";
  PlantStore(home, head + "\"Top\"=dword:00000001\n");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  // The file changes while the key is open. The accessor must go on answering 1, and gives 2 only
  // after the key is closed and opened again.
  PlantStore(home, head + "\"Top\"=dword:00000002\n");
  EXPECT_EQ(reg.ReadInteger("Top"), 1);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Top"), 2);
}

TEST(PosixRegistry, KeepsOtherKeysAndValuesWhenWriting) {
  IsolatedHome home;
  // Neither the other key nor the binary value can be reached through ReadInteger, so the check is
  // made on the raw text after an unrelated write.
  PlantStore(home,
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Name\"=\"x\"\n\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Extra\"=hex:01\n");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  ASSERT_TRUE(reg.WriteInteger("Top", 3));
  const std::string text = ReadAll(StoreFile(home));
  EXPECT_NE(text.find("\"Name\"=\"x\""), std::string::npos);
  EXPECT_NE(text.find("\"Extra\"=hex:01"), std::string::npos);
  EXPECT_NE(text.find("\"Top\"=dword:00000003"), std::string::npos);
}

// Root may write any file, so the read-only case runs in a child that has dropped to nobody.
TEST(PosixRegistry, ReadOnlyStoreOpensForNeitherReadingNorWriting) {
  IsolatedHome home;
  PlantStore(home, "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:00000001\n");
  const std::string file = StoreFile(home);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    // Let nobody reach and read the store, but not change it.
    ::chmod(home.ConfigDir().c_str(), 0755);
    ::chmod(StoreFolder(home).c_str(), 0755);
  }
  // The result comes back as a number because a failed expectation in the child would not be
  // recorded in the parent's test. A store that opened for reading gives 1 even if it was also
  // written, as that is tested first.
  const int code = InChild([&] {
    if (!DropToNobody()) return 3;
    Registry reg;
    const bool opened = reg.OpenKey(kKey, false);
    Registry writer;
    const bool wrote = writer.OpenKey(kKey, true) && writer.WriteInteger("Top", 2);
    return opened ? 1 : wrote ? 2 : 0;
  });
  EXPECT_EQ(code, 0) << "1: opened for reading, 2: wrote, 3: could not drop root";
  // The exit code only tells what the calls reported; this shows that the file itself still holds
  // the old value.
  EXPECT_NE(ReadAll(file).find("dword:00000001"), std::string::npos);
}

TEST(PosixRegistry, TheRootSeamMovesTheWholeStore) {
  IsolatedHome home;
  TempDir elsewhere;
  Registry::SetRoot(elsewhere.path());
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    ASSERT_TRUE(reg.WriteInteger("Top", 7));
    EXPECT_EQ(Registry::Location(), elsewhere.path() + "/registry.reg");
  }
  // The root is static and shared by all accessors, so it has to be put back before the user's
  // store can be looked at, and so that later tests do not use this folder.
  Registry::SetRoot("");
  EXPECT_FALSE(Registry().OpenKey(kKey, false));  // nothing reached the user's store
  struct stat st {};
  EXPECT_NE(::stat(StoreFile(home).c_str(), &st), 0);
  EXPECT_NE(ReadAll(elsewhere.path() + "/registry.reg").find("\"Top\"=dword:00000007"), std::string::npos);
}
