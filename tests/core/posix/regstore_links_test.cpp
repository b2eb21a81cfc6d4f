// The POSIX store when registry.reg is a symbolic link, as users who keep their dotfiles in a
// repository make it: writes go to the file the link ends at, and the link stays.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/regstore.h"
#include "support/posix_store.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::platform::Registry;

namespace {
constexpr const char* kKey = "SOFTWARE\\QEV\\MIRUT_E\\UNIT1";
const std::string kHead = "Windows Registry Editor Version 5.00\n\n";
const std::string kOther = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"Name\"=\"x\"\n\n";
const std::string kUnit1Top1 = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n\"Top\"=dword:00000001\n";

bool IsLink(const std::string& path, const std::string& to) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  return n >= 0 && std::string(buf, static_cast<std::size_t>(n)) == to;
}

bool Link(const std::string& to, const std::string& at) { return ::symlink(to.c_str(), at.c_str()) == 0; }

std::set<std::string> StoreNames(const IsolatedHome& home) { return Names(StoreFolder(home)); }

}  // namespace

// Plain, relative and chained links: the values go into the final file, read back through the
// link, other keys stay, and the only thing beside the link is the lock.
TEST(PosixRegistryLinks, WritesGoThroughToTheFileTheLinkEndsAt) {
  const struct {
    const char* what;
    bool relative;
    bool chained;  // registry.reg -> an intermediate link in the dotfiles folder -> the file
  } cases[] = {
      {"an absolute link", false, false},
      {"a relative link", true, false},
      {"a chain of links", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    IsolatedHome home;
    TempDir dotfiles;
    ASSERT_EQ(::mkdir(StoreFolder(home).c_str(), 0700), 0);
    const std::string target = dotfiles.File("mirut-registry.reg");
    WriteAll(target, kHead + kOther + kUnit1Top1);
    const std::string end = c.chained ? "current.reg" : "mirut-registry.reg";
    std::string first = dotfiles.File(end);
    if (c.relative) {
      // Relative to the link's own folder: up to the root, then down into the dotfiles.
      first = dotfiles.path().substr(1) + "/" + end;
      for (char ch : StoreFolder(home)) if (ch == '/') first = "../" + first;
    }
    if (c.chained) {
      ASSERT_TRUE(Link("mirut-registry.reg", dotfiles.File("current.reg")));
    }
    ASSERT_TRUE(Link(first, StoreFile(home)));
    {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey(kKey, false));
      EXPECT_EQ(reg.ReadInteger("Top"), 1);
      ASSERT_TRUE(reg.WriteInteger("Top", 20));
      ASSERT_TRUE(reg.WriteInteger("Left", 30));
    }
    EXPECT_TRUE(IsLink(StoreFile(home), first));
    if (c.chained) {
      EXPECT_TRUE(IsLink(dotfiles.File("current.reg"), "mirut-registry.reg"));
    }
    const std::string now = ReadAll(target);
    EXPECT_NE(now.find("\"Top\"=dword:00000014"), std::string::npos) << now;
    EXPECT_NE(now.find("\"Left\"=dword:0000001e"), std::string::npos) << now;
    EXPECT_NE(now.find("\"Name\"=\"x\""), std::string::npos) << now;
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadInteger("Top"), 20);
    EXPECT_EQ(reg.ReadInteger("Left"), 30);
    EXPECT_EQ(StoreNames(home), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
    const std::set<std::string> inDotfiles = c.chained ? std::set<std::string>{"mirut-registry.reg", "current.reg"}
                                                       : std::set<std::string>{"mirut-registry.reg"};
    EXPECT_EQ(Names(dotfiles.path()), inDotfiles);
  }
}

// A link made before the first run (the file not yet in the repository) gets its file, made
// where it points. One that points into a folder that is not there (a drive not mounted, a
// repository not checked out) is not followed by making folders, nor replaced by a plain file.
TEST(PosixRegistryLinks, ADanglingLinkGetsItsFileWhereItsFolderIsThere) {
  for (const bool folderThere : {true, false}) {
    SCOPED_TRACE(folderThere ? "the folder is there" : "the folder is missing");
    IsolatedHome home;
    TempDir dotfiles;
    ASSERT_EQ(::mkdir(StoreFolder(home).c_str(), 0700), 0);
    const std::string folder = folderThere ? dotfiles.path() : dotfiles.File("not-checked-out");
    const std::string target = folder + "/registry.reg";
    ASSERT_TRUE(Link(target, StoreFile(home)));
    {
      Registry reg;
      EXPECT_FALSE(reg.OpenKey(kKey, false));
      EXPECT_EQ(reg.OpenKey(kKey, true), folderThere);
      EXPECT_EQ(reg.WriteInteger("Top", 5), folderThere);
    }
    EXPECT_TRUE(IsLink(StoreFile(home), target));
    struct stat st {};
    EXPECT_EQ(::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode), folderThere);
    if (folderThere) {
      Registry reg;
      ASSERT_TRUE(reg.OpenKey(kKey, false));
      EXPECT_EQ(reg.ReadInteger("Top"), 5);
      EXPECT_EQ(Names(dotfiles.path()), std::set<std::string>{"registry.reg"});
    } else {
      EXPECT_TRUE(Names(dotfiles.path()).empty());
    }
    const std::set<std::string> beside = StoreNames(home);
    EXPECT_EQ(beside.count("registry.reg"), 1u);
    EXPECT_TRUE(beside.size() == 1 || (beside.size() == 2 && beside.count("registry.reg.lock")));
  }
}

// A link that ends at no file to read and replace is refused as an unwritable store is, and left
// as it was.
TEST(PosixRegistryLinks, ALinkToAFolderADeviceOrALoopIsRefused) {
  const char* const kinds[] = {"a folder", "a device", "a loop"};
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind);
    IsolatedHome home;
    TempDir dotfiles;
    ASSERT_EQ(::mkdir(StoreFolder(home).c_str(), 0700), 0);
    std::string to;
    if (kind == "a folder") {
      to = dotfiles.path();
    } else if (kind == "a device") {
      to = "/dev/null";
    } else {
      to = dotfiles.File("a.reg");
      ASSERT_TRUE(Link(dotfiles.File("b.reg"), to));
      ASSERT_TRUE(Link(to, dotfiles.File("b.reg")));
    }
    ASSERT_TRUE(Link(to, StoreFile(home)));
    const std::set<std::string> before = Names(dotfiles.path());
    {
      Registry reg;
      EXPECT_FALSE(reg.OpenKey(kKey, false));
      EXPECT_FALSE(reg.OpenKey(kKey, true));
      EXPECT_FALSE(reg.WriteInteger("Top", 1));
    }
    EXPECT_TRUE(IsLink(StoreFile(home), to));
    EXPECT_EQ(Names(dotfiles.path()), before);
    struct stat st {};
    ASSERT_EQ(::lstat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    for (const std::string& name : StoreNames(home))
      EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
  }
}

// A target with lines a rewrite would lose is kept aside in the program's own folder, as a plain
// store is, not in the user's dotfiles; the target is then replaced and the link stays.
TEST(PosixRegistryLinks, ABrokenTargetIsKeptAsideBesideTheLink) {
  IsolatedHome home;
  TempDir dotfiles;
  ASSERT_EQ(::mkdir(StoreFolder(home).c_str(), 0700), 0);
  const std::string target = dotfiles.File("registry.reg");
  const std::string broken = kHead + kUnit1Top1 + "\"Width\"=dword:0x64\n";
  WriteAll(target, broken);
  ASSERT_TRUE(Link(target, StoreFile(home)));
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    ASSERT_TRUE(reg.WriteInteger("Left", 2));
  }
  EXPECT_TRUE(IsLink(StoreFile(home), target));
  EXPECT_EQ(Names(dotfiles.path()), std::set<std::string>{"registry.reg"});
  std::vector<std::string> kept;
  for (const std::string& name : StoreNames(home))
    if (name.rfind("registry.reg.broken-", 0) == 0) kept.push_back(ReadAll(StoreFolder(home) + "/" + name));
  EXPECT_EQ(kept, std::vector<std::string>{broken});
  EXPECT_EQ(StoreNames(home).size(), 3u);  // the link, its lock and the kept copy
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Top"), 1);
  EXPECT_EQ(reg.ReadInteger("Left"), 2);
}

// The lock stays beside the name the program uses, so copies that write through the link still
// wait for each other and lose no update.
TEST(PosixRegistryLinks, WritersThroughALinkLoseNoUpdate) {
  IsolatedHome home;
  TempDir dotfiles;
  ASSERT_EQ(::mkdir(StoreFolder(home).c_str(), 0700), 0);
  const std::string target = dotfiles.File("registry.reg");
  ASSERT_TRUE(Link(target, StoreFile(home)));
  constexpr int kWriters = 4, kRounds = 25;
  EXPECT_TRUE(WritersAtOnce(kKey, kWriters, kRounds, false)) << "a write reported failure";
  EXPECT_TRUE(IsLink(StoreFile(home), target));
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, false));
  EXPECT_EQ(reg.ReadInteger("Count"), kWriters * kRounds);
  EXPECT_EQ(StoreNames(home), (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
  EXPECT_EQ(Names(dotfiles.path()), std::set<std::string>{"registry.reg"});
}
