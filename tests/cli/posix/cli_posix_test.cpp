// What only POSIX can set up for real: a FIFO and links in place of a save, a save and a folder
// the user may not write (root may write anything, so those runs drop to nobody), a file-size
// limit that cuts every write short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/image.h"

namespace mirut::test {
namespace {

constexpr unsigned kNobody = 65534;

const std::string kWritten = "データを書き換えました。\n";

class CliPosixTest : public CliTest {
 protected:
  // The history may be written by the unprivileged user as well.
  void LetNobodyKeepCopies() { ASSERT_EQ(::chown(home.DataDir().c_str(), kNobody, kNobody), 0); }
  void LetNobodyIn() { ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0); }
};

TEST_F(CliPosixTest, AFifoOrALinkToNothingIsNoSave) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const std::string fifo = dir.File("FIFO.DAT");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string dangling = dir.File("GONE.DAT");
  ASSERT_EQ(::symlink(dir.File("NOWHERE.DAT").c_str(), dangling.c_str()), 0);
  const std::vector<std::vector<std::string>> cases = {
      {"dump", fifo},        {"set", fifo, "item.01=1"},     {"restore", save, fifo},
      {"dump", dangling},    {"set", dangling, "item.01=1"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const CliResult r = Cli(args);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(" は開けません"), std::string::npos) << r.err;
  }
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(Exists(dir.File("NOWHERE.DAT")));
  ExpectUntouched(bytes);
}

// Written through a link, the save it names is written and the link stays.
TEST_F(CliPosixTest, ASaveReachedThroughALinkIsWrittenWhereItIs) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const std::string link = dir.File("LINK.DAT");
  ASSERT_EQ(::symlink(save.c_str(), link.c_str()), 0);
  const CliResult r = Cli({"set", link, "item.01=7"});
  ASSERT_EQ(r.code, 0) << r.err;
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadAll(save)[4800], 7);
  ASSERT_EQ(History(link).size(), 1u);
  EXPECT_TRUE(ReadAll(History(link)[0].path) == bytes);
}

TEST_F(CliPosixTest, AReadOnlySaveIsNotWritten) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  ASSERT_EQ(::chmod(save.c_str(), 0444), 0);
  ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
  LetNobodyKeepCopies();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"set", save, "item.01=1"},
                                                std::vector<std::string>{"restore", save, BakOf(save)}}) {
    SCOPED_TRACE(args[0]);
    const CliResult r = Cli(args, {.asNobody = true});
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.err, "ﾌｧｲﾙ " + save + " を作成できません\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(ReadAll(save) == bytes);
  }
  EXPECT_TRUE(ReadAll(BakOf(save)) == bytes) << "the .BAK is made before the write, as in the editors";
}

// Where the editors would ask (the save exists and got no .BAK), the tool writes only when told.
TEST_F(CliPosixTest, WithoutABakTheSaveIsWrittenOnlyWhenAskedFor) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  ASSERT_EQ(::chown(save.c_str(), kNobody, kNobody), 0);
  LetNobodyIn();
  LetNobodyKeepCopies();

  CliResult r = Cli({"set", save, "item.01=1"}, {.asNobody = true});
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.err.find("バックアップファイル「" + BakOf(save) + "」を作成できませんでした。\n"
                       "書き込む前のデータは、バックアップ履歴に保存してあります。\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("書き込んでいません。.BAK なしで書き込むには --without-bak を付けてください。\n"))
      << r.err;
  EXPECT_TRUE(ReadAll(save) == bytes);
  EXPECT_FALSE(Exists(BakOf(save)));

  r = Cli({"set", save, "item.01=1", "--without-bak"}, {.asNobody = true});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kWritten);
  EXPECT_EQ(ReadAll(save)[4800], 1);
  const auto copies = History();
  ASSERT_EQ(copies.size(), 1u) << "the copy made for the refused write covers this one";
  EXPECT_TRUE(ReadAll(copies[0].path) == bytes);
}

// A limit below the save's size cuts every write short: no .BAK, no copy, and the save whole,
// whether the write is refused for want of a .BAK or tried and failed.
TEST_F(CliPosixTest, AWriteCutShortLeavesTheSaveWhole) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const std::string other = dir.File("OTHER.DAT");
  WriteAll(other, PatternBytes(9700));
  struct Case {
    std::vector<std::string> args;
    std::string endOfMessage;
  };
  const Case cases[] = {
      {{"set", save, "item.01=1"}, "--without-bak を付けてください。\n"},
      {{"set", save, "item.01=1", "--without-bak"}, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ\n"},
      {{"restore", save, other}, "--without-bak を付けてください。\n"},
      {{"restore", save, other, "--without-bak"}, "ｽﾄﾘｰﾑへの書き込みｴﾗｰ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliResult r = Cli(c.args, {.fileSizeLimit = 4096});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.ends_with(c.endOfMessage)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(ReadAll(save) == bytes);
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.insert(entry.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"MIRUT01.DAT", "OTHER.DAT"})) << "a cut copy or file was left";
  EXPECT_TRUE(History().empty());
}

// A run of the tool whose standard error is a pipe already full: the tool stops at its first
// complaint, after its read and its copies and before its write, until the pipe is read.
struct StoppedAtItsFirstComplaint {
  pid_t pid = -1;
  int err = -1;

  explicit StoppedAtItsFirstComplaint(std::vector<std::string> args) {
    int p[2];
    if (::pipe(p) != 0) return;
    ::fcntl(p[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, 'x');
    while (::write(p[1], fill.data(), fill.size()) > 0) {
    }
    while (::write(p[1], "x", 1) > 0) {
    }
    ::fcntl(p[1], F_SETFL, 0);
    std::vector<char*> argv;
    std::string program = MIRUT_CLI;
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = ::fork();
    if (pid == 0) {
      ::dup2(p[1], 2);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::alarm(60);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(p[1]);
    err = p[0];
  }

  // Lets it go on; its exit status, and what it complained of.
  int Finish(std::string& complaint) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(err, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    ::close(err);
    complaint = all.substr(std::min(all.find_first_not_of('x'), all.size()));
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

// The game saves after the tool read the save (or, restoring, looked at it) and before it
// writes: the game's save stays, a copy of it is kept, and the tool says so with an exit status
// of its own.
TEST_F(CliPosixTest, ASaveChangedBetweenTheReadAndTheWriteIsNotWrittenOver) {
  const std::string other = dir.File("OTHER.DAT");
  WriteAll(other, PatternBytes(9700));
  const std::vector<std::string> commands[] = {
      {"set", save, "item.01=1", "--without-bak"},
      {"restore", save, other, "--without-bak"},
  };
  MakeFolder(BakOf(save));  // no .BAK: the tool complains before its write, and stops there
  WriteAll(BakOf(save) + "/inside", "");
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const std::string bytes = PatternBytes(9642);
    WriteAll(save, bytes);
    for (const auto& c : History()) Remove(c.path);
    StoppedAtItsFirstComplaint run(command);
    ASSERT_GE(run.pid, 0);
    // Its history copy is made after its read, right before the complaint.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (History().empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(History().size(), 1u);
    const std::string games = OtherBytes(9642);
    WriteAll(save, games);

    std::string complaint;
    EXPECT_EQ(run.Finish(complaint), 6);
    EXPECT_NE(complaint.find("ファイル「" + save + "」は、読み込んだ後にほかのプログラムで書き換えられています"),
              std::string::npos)
        << complaint;
    EXPECT_TRUE(ReadAll(save) == games);
    bool kept = false;
    for (const auto& c : History()) kept = kept || ReadAll(c.path) == games;
    EXPECT_TRUE(kept) << "the game's save has no copy";
  }
}

}  // namespace
}  // namespace mirut::test
