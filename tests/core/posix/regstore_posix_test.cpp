// The POSIX store: a registry export file under XDG_CONFIG_HOME.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/regstore.h"
#include "support/temp_dir.h"

using mirut::platform::Registry;
using mirut::test::ReadAll;
using mirut::test::WriteAll;

namespace {
constexpr const char* kKey = "SOFTWARE\\QEV\\MIRUT_E\\UNIT1";

std::string StoreFile(const mirut::test::IsolatedHome& home) { return home.ConfigDir() + "/mirut_e/registry.reg"; }

void Plant(const mirut::test::IsolatedHome& home, const std::string& text) {
  ::mkdir((home.ConfigDir() + "/mirut_e").c_str(), 0700);
  WriteAll(StoreFile(home), text);
}
}  // namespace

TEST(PosixRegistry, StoresAnExportFileInTheXdgConfigFolder) {
  mirut::test::IsolatedHome home;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  ASSERT_TRUE(reg.WriteInteger("Top", 430));
  EXPECT_EQ(Registry::Location(), StoreFile(home));
  const std::string text = ReadAll(StoreFile(home));
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:000001ae\n"),
            std::string::npos) << text;
}

TEST(PosixRegistry, OnlyDwordValuesReadAsIntegers) {
  mirut::test::IsolatedHome home;
  Plant(home,
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n"
        "\"Top\"=\"12\"\n\"Left\"=hex:64,00,00,00\n\"Width\"=dword:00000064\n");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_FALSE(reg.ReadInteger("Top"));
  EXPECT_FALSE(reg.ReadInteger("Left"));
  EXPECT_EQ(reg.ReadInteger("Width"), 100);
}

TEST(PosixRegistry, CorruptFileReadsAsMissingAndIsReplacedOnSave) {
  mirut::test::IsolatedHome home;
  Plant(home, std::string("\x00\x01garbage[", 9));
  Registry reg;
  EXPECT_FALSE(reg.OpenKey(kKey, false));
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  ASSERT_TRUE(reg.WriteInteger("Top", 1));
  EXPECT_EQ(Registry().OpenKey(kKey, false), true);
  EXPECT_EQ(ReadAll(StoreFile(home)).rfind("Windows Registry Editor", 0), 0u);
}

TEST(PosixRegistry, KeepsOtherKeysAndValuesWhenWriting) {
  mirut::test::IsolatedHome home;
  Plant(home,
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
  mirut::test::IsolatedHome home;
  Plant(home, "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:00000001\n");
  const std::string file = StoreFile(home);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    // Let nobody reach and read the store, but not change it.
    ::chmod(home.ConfigDir().c_str(), 0755);
    ::chmod((home.ConfigDir() + "/mirut_e").c_str(), 0755);
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    Registry reg;
    const bool opened = reg.OpenKey(kKey, false);
    Registry writer;
    const bool wrote = writer.OpenKey(kKey, true) && writer.WriteInteger("Top", 2);
    ::_exit(opened ? 1 : wrote ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened for reading, 2: wrote, 3: could not drop root";
  EXPECT_NE(ReadAll(file).find("dword:00000001"), std::string::npos);
}

TEST(PosixRegistry, TheRootSeamMovesTheWholeStore) {
  mirut::test::IsolatedHome home;
  mirut::test::TempDir elsewhere;
  Registry::SetRoot(elsewhere.path());
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    ASSERT_TRUE(reg.WriteInteger("Top", 7));
    EXPECT_EQ(Registry::Location(), elsewhere.path() + "/registry.reg");
  }
  Registry::SetRoot("");
  EXPECT_FALSE(Registry().OpenKey(kKey, false));  // nothing reached the user's store
  struct stat st {};
  EXPECT_NE(::stat(StoreFile(home).c_str(), &st), 0);
  EXPECT_NE(ReadAll(elsewhere.path() + "/registry.reg").find("\"Top\"=dword:00000007"), std::string::npos);
}
