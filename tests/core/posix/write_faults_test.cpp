// The write of a save as the editors make it (the .BAK, the history copy, the write with both
// offered as covers) under real faults: small file systems, limits, folders and files an
// unprivileged user may not change, links, special files, kills in the middle. Whatever happens,
// the save or its .BAK or its history copy holds the bytes the save had before the write, the
// result is the designed one, and no temporary file stays behind.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_writer.h"
#include "platform/file_access.h"
#include "platform/posix/file_io_hooks.h"
#include "support/image.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using mirut::BackupHistory;
using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::FileStatus;
using mirut::platform::WriteWholeFile;
using mirut::platform::posix::SaveFileIo;
using mirut::test::PatternBytes;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 4321;  // a user who is neither root nor the one writing
const std::string kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
std::string CannotCreate(const std::string& path) { return "ﾌｧｲﾙ " + path + " を作成できません"; }

bool DropToNobody() {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
         ::setresuid(kNobody, kNobody, kNobody) == 0;
}

// What a regular file holds; "" for anything else (reading a FIFO would wait for a writer).
std::string Bytes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return ReadAll(path);
}

// Bytes that differ from PatternBytes everywhere, so that a mix of old and new is never either.
std::string OtherBytes(std::size_t size) {
  std::string b = PatternBytes(size);
  for (char& c : b) c = static_cast<char>(~c);
  return b;
}

std::vector<std::string> TempsIn(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".mirut_e-", 0) == 0 || name.find(".BAK.") != std::string::npos) found.push_back(name);
  }
  return found;
}

std::vector<std::string> TempsUnder(const std::string& dir) {
  std::vector<std::string> found = TempsIn(dir);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory()) {
      for (const auto& t : TempsIn(it->path().string())) found.push_back(t);
    }
  }
  return found;
}

void Own(const std::string& path, uid_t uid, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), uid, uid), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A tmpfs of its own, unmounted when the object goes (before the folder it lies in).
class Tmpfs {
 public:
  Tmpfs(const std::string& at, const std::string& options) : at_(at) {
    fs::create_directory(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    error_ = mounted_ ? "" : std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string at_;
  bool mounted_ = false;
  std::string error_;
};

// Uses up what is left of a small file system: its space (one big file), then its inodes.
void UseUpSpace(const std::string& dir) {
  const int fd = ::open((dir + "/ballast").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'B');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "B", 1) > 0) {
  }
  ::close(fd);
}
void UseUpInodes(const std::string& dir) {
  for (int i = 0;; ++i) {
    const int fd = ::open((dir + "/inode" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) break;
    ::close(fd);
  }
}

// The place of one write: the save's folder, and the user's data folder for the history.
struct Scene {
  std::string base;      // holds everything; open to the unprivileged user
  std::string folder;    // the save's folder
  std::string save;
  std::string dataHome;  // root of the history
  std::string before;    // the save's bytes right before the write
  std::string image;     // what is written
  std::vector<std::unique_ptr<Tmpfs>> mounts;
  std::string Bak() const { return folder + "/MIRUT01.BAK"; }
  std::string HistoryRoot() const { return dataHome + "/backups"; }
};

// What the child that made the write saw.
struct Report {
  int exit = -1;  // 0: it reported; 128 + n: killed by signal n
  bool backedUp = false;
  std::string kept;  // the history copy
  bool written = false;
  std::string errMsg;
};

// A process making the editors' sequence: the .BAK, the history copy, the write with both
// offered as covers. betweenCopiesAndWrite runs in it after the copies, right before the write.
struct Writer {
  pid_t pid = -1;
  int report = -1;  // read end of what it reports
};

Writer StartWrite(const Scene& s, bool asNobody, const std::function<void()>& inChild,
                  const std::function<void()>& betweenCopiesAndWrite) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    ::alarm(60);  // a write that blocks ends here, and shows as killed by SIGALRM
    if (asNobody && !DropToNobody()) ::_exit(90);
    if (inChild) inChild();
    TQevBackUpFile bk;
    BackupHistory history(s.HistoryRoot());
    TQevFileDump image;
    image.FileName = s.save;
    mirut::SaveWriter writer(image, bk, history);
    const mirut::SaveWriter::Prepared prepared = writer.Prepare(s.save);
    const bool backedUp = prepared.backedUp;
    if (betweenCopiesAndWrite) betweenCopiesAndWrite();
    for (std::size_t i = 0; i < s.image.size(); ++i)
      image.SetDataAsUChar(static_cast<unsigned char>(s.image[i]), static_cast<int>(i));
    const bool written = writer.Write();
    // The history's copy as it stands after the write: made before it, or kept by it.
    std::string kept = prepared.historyCopy;
    if (kept.empty() && !image.KeepOldAt.empty() && mirut::platform::IsRegularFile(image.KeepOldAt)) {
      kept = image.KeepOldAt;
    }
    if (kept.empty() && image.BackUpCopies.size() > 1) kept = image.BackUpCopies.back();
    std::ostringstream msg;
    msg << backedUp << '\n' << kept << '\n' << written << '\n' << image.ErrMsg;
    const std::string text = msg.str();
    if (::write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(91);
    ::_exit(0);
  }
  ::close(out[1]);
  return {pid, out[0]};
}

Report Finish(const Writer& w) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(w.report, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(w.report);
  int status = 0;
  Report r;
  if (w.pid < 0 || ::waitpid(w.pid, &status, 0) != w.pid) return r;
  r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream in(text);
  std::string line;
  if (std::getline(in, line)) r.backedUp = line == "1";
  std::getline(in, r.kept);
  if (std::getline(in, line)) r.written = line == "1";
  std::getline(in, r.errMsg, '\0');
  return r;
}

Report WriteAsTheEditorsDo(const Scene& s, bool asNobody, const std::function<void()>& inChild,
                           const std::function<void()>& betweenCopiesAndWrite) {
  return Finish(StartWrite(s, asNobody, inChild, betweenCopiesAndWrite));
}

enum class Expect { kWritten, kCannotCreate, kWriteError };

using Arrange = std::function<std::optional<std::string>(Scene&)>;

struct FaultCase {
  const char* name = "";
  // Sets the scene up after the save has its bytes; a text is a reason to skip the case here.
  Arrange arrange;
  bool asNobody = false;
  std::function<void()> inChild;
  std::function<void(const Scene&)> betweenCopiesAndWrite;
  Expect expect = Expect::kWritten;
  std::function<void(const Scene&, const Report&)> check;  // what else the case promises
  std::size_t saveSize = 9642;
  std::size_t imageSize = 9642;
};

FaultCase Case(const char* name, Arrange arrange) {
  FaultCase c;
  c.name = name;
  c.arrange = std::move(arrange);
  return c;
}

Scene NewScene(const TempDir& dir, std::size_t saveSize, std::size_t imageSize) {
  Scene s;
  s.base = dir.path();
  EXPECT_EQ(::chmod(s.base.c_str(), 0755), 0);
  s.folder = s.base + "/save";
  s.dataHome = s.base + "/data";
  fs::create_directory(s.folder);
  fs::create_directory(s.dataHome);
  s.save = s.folder + "/MIRUT01.DAT";
  s.before = PatternBytes(saveSize);
  s.image = OtherBytes(imageSize);
  WriteAll(s.save, s.before);
  return s;
}

// The case runs on a tmpfs of its own in place of the save's folder.
std::optional<std::string> OnTmpfs(Scene& s, const std::string& options) {
  fs::remove_all(s.folder);
  s.mounts.push_back(std::make_unique<Tmpfs>(s.folder, options));
  if (!s.mounts.back()->mounted()) return "mounting a tmpfs is not permitted here (" + s.mounts.back()->error() + ")";
  ::chmod(s.folder.c_str(), 0755);
  WriteAll(s.save, s.before);
  return std::nullopt;
}

void ExpectOwner(const std::string& path, uid_t uid) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid) << path;
  EXPECT_EQ(st.st_gid, uid) << path;
}

void ExpectFifo(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

std::vector<FaultCase> FaultCases() {
  using Maybe = std::optional<std::string>;
  auto none = [](Scene&) -> Maybe { return std::nullopt; };
  std::vector<FaultCase> cases;

  cases.push_back(Case("a folder where all is well", none));

  {
    FaultCase c = Case("tmpfs with no inode and no byte left, the image grown from 4,000 to 9,642 bytes",
                [](Scene& s) -> Maybe {
                  if (auto skip = OnTmpfs(s, "size=256k,nr_inodes=16")) return skip;
                  UseUpSpace(s.folder);
                  UseUpInodes(s.folder);
                  return std::nullopt;
                });
    c.saveSize = 4000;
    c.expect = Expect::kWriteError;
    cases.push_back(c);
  }
  cases.push_back(Case("tmpfs with no inode left: written in place over the history copy", [](Scene& s) -> Maybe {
                     if (auto skip = OnTmpfs(s, "size=256k,nr_inodes=16")) return skip;
                     UseUpInodes(s.folder);
                     return std::nullopt;
                   }));
  {
    FaultCase c = Case("tmpfs with no byte left", [](Scene& s) -> Maybe {
                  if (auto skip = OnTmpfs(s, "size=256k,nr_inodes=64")) return skip;
                  UseUpSpace(s.folder);
                  return std::nullopt;
                });
    c.expect = Expect::kWriteError;
    cases.push_back(c);
  }
  {
    // ulimit -f 10: the copies and the write all run into the limit, and the program lives on.
    FaultCase c = Case("file-size limit of 10 KiB, a 20,000-byte save", none);
    c.saveSize = 20000;
    c.imageSize = 20000;
    c.inChild = [] {
      mirut::platform::IgnoreFileSizeSignal();
      const rlimit limit{10 * 1024, 10 * 1024};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(92);
    };
    c.expect = Expect::kWriteError;
    cases.push_back(c);
  }
  {
    // The game wrote it while the editor held what it had loaded: what the write replaces is
    // the newer file, and that is what the copies hold.
    FaultCase c = Case("the save changed on disk after it was loaded", [](Scene& s) -> Maybe {
      s.before = OtherBytes(12000) + "written by the game meanwhile";
      WriteAll(s.save, s.before);
      return std::nullopt;
    });
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
      EXPECT_EQ(ReadAll(r.kept), s.before);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only save, as an unprivileged user", [](Scene& s) -> Maybe {
                  Own(s.folder, kNobody, 0755);
                  Own(s.save, kNobody, 0444);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.expect = Expect::kCannotCreate;
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only folder: no .BAK, written in place over the history copy", [](Scene& s) -> Maybe {
                  Own(s.save, 0, 0666);
                  Own(s.folder, 0, 0555);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_FALSE(r.backedUp);
      EXPECT_EQ(ReadAll(r.kept), s.before);
      ExpectOwner(s.save, 0);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only folder and no history: nothing covers an in-place write", [](Scene& s) -> Maybe {
                  Own(s.save, 0, 0666);
                  Own(s.folder, 0, 0555);
                  Own(s.dataHome, 0, 0755);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.expect = Expect::kCannotCreate;
    c.check = [](const Scene&, const Report& r) { EXPECT_TRUE(r.kept.empty()); };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a read-only folder, the save changed after its copies were made", [](Scene& s) -> Maybe {
                  Own(s.save, 0, 0666);
                  Own(s.folder, 0, 0555);
                  Own(s.dataHome, kNobody, 0700);
                  s.before = OtherBytes(100) + "changed";  // what the save holds when it is written
                  return std::nullopt;
                });
    c.asNobody = true;
    c.betweenCopiesAndWrite = [](const Scene& s) { WriteAll(s.save, s.before); };
    c.expect = Expect::kCannotCreate;
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a sticky folder, a writable save of another user", [](Scene& s) -> Maybe {
                  Own(s.folder, 0, 01777);
                  Own(s.save, kStranger, 0666);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      ExpectOwner(s.save, kStranger);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a writable save of another user, as an unprivileged user", [](Scene& s) -> Maybe {
                  Own(s.folder, kNobody, 0755);
                  Own(s.save, kStranger, 0666);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report&) { ExpectOwner(s.save, kStranger); };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a save with a second hard link", [](Scene& s) -> Maybe {
                  if (::link(s.save.c_str(), (s.base + "/ELSEWHERE.DAT").c_str()) != 0) return "no hard links here";
                  return std::nullopt;
                });
    c.check = [](const Scene& s, const Report&) { EXPECT_EQ(ReadAll(s.base + "/ELSEWHERE.DAT"), s.image); };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("the .BAK is a hard link of the save itself", [](Scene& s) -> Maybe {
                  if (::link(s.save.c_str(), s.Bak().c_str()) != 0) return "no hard links here";
                  return std::nullopt;
                });
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_FALSE(r.backedUp);
      EXPECT_EQ(ReadAll(r.kept), s.before);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("a save with an extended attribute", [](Scene& s) -> Maybe {
                  if (::setxattr(s.save.c_str(), "user.mirut", "kept", 4, 0) != 0) {
                    return std::string("no user attributes here: ") + std::strerror(errno);
                  }
                  Own(s.folder, kNobody, 0755);
                  Own(s.save, kNobody, 0644);
                  Own(s.dataHome, kNobody, 0700);
                  return std::nullopt;
                });
    c.asNobody = true;
    c.check = [](const Scene& s, const Report&) {
      char value[16] = {};
      EXPECT_EQ(::getxattr(s.save.c_str(), "user.mirut", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    };
    cases.push_back(c);
  }
  {
    // Swapped in after loading: the editors hold the image, the name now names a FIFO.
    FaultCase c = Case("a FIFO in the save's place", [](Scene& s) -> Maybe {
                  fs::remove(s.save);
                  s.before.clear();
                  return ::mkfifo(s.save.c_str(), 0666) == 0 ? std::nullopt : Maybe("no FIFO");
                });
    c.expect = Expect::kCannotCreate;
    c.check = [](const Scene& s, const Report&) { ExpectFifo(s.save); };
    cases.push_back(c);
  }
  for (const char* device : {"/dev/full", "/dev/null"}) {
    FaultCase c = Case(device, [device](Scene& s) -> Maybe {
                  fs::remove(s.save);
                  s.before.clear();
                  return ::symlink(device, s.save.c_str()) == 0 ? std::nullopt : Maybe("no link");
                });
    c.name = device[5] == 'f' ? "a link to /dev/full" : "a link to /dev/null";
    c.expect = Expect::kCannotCreate;
    cases.push_back(c);
  }
  {
    // One descriptor left: the save opens, but neither a file beside it nor a copy to check
    // against can, so there is no safe way to write.
    FaultCase c = Case("descriptor limit: one descriptor left", none);
    c.betweenCopiesAndWrite = [](const Scene&) {
      const rlimit limit{32, 32};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(93);
      int last = -1;
      for (int fd; (fd = ::dup(0)) >= 0;) last = fd;
      if (last >= 0) ::close(last);
    };
    c.expect = Expect::kCannotCreate;
    cases.push_back(c);
  }
  {
    // Some file systems (FAT, some network ones) refuse a mode: the write goes in place.
    FaultCase c = Case("a temporary file whose mode cannot be set", none);
    c.inChild = [] {
      SaveFileIo().fchmod = [](int, mode_t) {
        errno = EPERM;
        return -1;
      };
    };
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
    };
    cases.push_back(c);
  }
  {
    // The new save and the .BAK are in place under their names: that is success.
    FaultCase c = Case("the folder cannot be flushed after the rename", none);
    c.inChild = [] {
      SaveFileIo().fsync = [](int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
          errno = EIO;
          return -1;
        }
        return ::fsync(fd);
      };
    };
    c.check = [](const Scene& s, const Report& r) {
      EXPECT_TRUE(r.backedUp);
      EXPECT_EQ(ReadAll(s.Bak()), s.before);
    };
    cases.push_back(c);
  }
  {
    FaultCase c = Case("temporary files left by a killed write", [](Scene& s) -> Maybe {
                  WriteAll(s.folder + "/.mirut_e-a1B2c3", std::string(50000, 'T'));
                  WriteAll(s.folder + "/.mirut_e-x9Y8z7", "");
                  fs::create_directories(s.HistoryRoot());
                  return std::nullopt;
                });
    c.check = [](const Scene& s, const Report&) {
      EXPECT_TRUE(fs::exists(s.folder + "/MIRUT01.BAK"));
      EXPECT_EQ(fs::directory_iterator(s.folder) == fs::directory_iterator(), false);
    };
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

TEST(WriteFaults, TheSaveOrACopyOfItSurvivesEveryFault) {
  if (::geteuid() != 0) GTEST_SKIP() << "the table needs root: it mounts file systems and plays other users";
  for (const FaultCase& c : FaultCases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Scene s = NewScene(dir, c.saveSize, c.imageSize);
    if (const auto skip = c.arrange(s)) {
      std::cout << "[ SKIPPED  ] " << c.name << ": " << *skip << "\n";
      continue;
    }
    std::function<void()> between;
    if (c.betweenCopiesAndWrite) between = [&] { c.betweenCopiesAndWrite(s); };
    const Report r = WriteAsTheEditorsDo(s, c.asNobody, c.inChild, between);
    if (r.exit != 0) {
      ADD_FAILURE() << "the writing process ended with " << r.exit << " (90: no unprivileged user; 128 + n: signal n)";
      continue;
    }

    const std::string after = Bytes(s.save);
    switch (c.expect) {
      case Expect::kWritten:
        EXPECT_TRUE(r.written) << r.errMsg;
        EXPECT_TRUE(after == s.image) << "the save does not hold the image";
        break;
      case Expect::kCannotCreate:
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.errMsg, CannotCreate(s.save));
        EXPECT_TRUE(after == s.before) << "a refused write changed the save";
        break;
      case Expect::kWriteError:
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.errMsg, kWriteError);
        EXPECT_TRUE(after == s.before) << "a failed write changed the save";
        break;
    }
    // Whatever the outcome, the bytes before the write are somewhere.
    if (!s.before.empty()) {
      const bool kept = after == s.before || (r.backedUp && Bytes(s.Bak()) == s.before) ||
                        (!r.kept.empty() && Bytes(r.kept) == s.before);
      EXPECT_TRUE(kept) << "neither the save, nor its .BAK, nor its history copy holds what it was";
    }
    if (c.check) c.check(s, r);
    EXPECT_EQ(TempsIn(s.folder), std::vector<std::string>{}) << "temporary files left beside the save";
    if (fs::exists(s.HistoryRoot())) {
      EXPECT_EQ(TempsUnder(s.HistoryRoot()), std::vector<std::string>{});
    }
  }
}

// What an in-place write accepts as the copy that covers it: a file of its own, holding exactly
// the save's bytes. Anything else refuses the write and leaves the save alone.
TEST(WriteFaults, InPlaceWriteNeedsACopyOfItsOwnWithExactlyTheOldBytes) {
  struct Case {
    const char* what;
    std::function<std::string(const TempDir&, const std::string& save)> copy;  // "" offers none
    FileStatus expected;
  };
  const std::string old = PatternBytes(9642);
  const Case cases[] = {
      {"no copy", [](const TempDir&, const std::string&) { return std::string(); }, FileStatus::kCannotCreate},
      {"the save itself under a second name",
       [](const TempDir& d, const std::string& save) {
         const std::string name = d.File("LINK.BAK");
         ::link(save.c_str(), name.c_str());
         return name;
       },
       FileStatus::kCannotCreate},
      {"a symbolic link to the save",
       [](const TempDir& d, const std::string& save) {
         const std::string name = d.File("SOFT.BAK");
         ::symlink(save.c_str(), name.c_str());
         return name;
       },
       FileStatus::kCannotCreate},
      {"a copy one byte short",
       [&](const TempDir& d, const std::string&) {
         WriteAll(d.File("SHORT.BAK"), old.substr(1));
         return d.File("SHORT.BAK");
       },
       FileStatus::kCannotCreate},
      {"a copy with its last byte changed",
       [&](const TempDir& d, const std::string&) {
         std::string b = old;
         b.back() = static_cast<char>(b.back() ^ 1);
         WriteAll(d.File("OTHER.BAK"), b);
         return d.File("OTHER.BAK");
       },
       FileStatus::kCannotCreate},
      {"a FIFO",
       [](const TempDir& d, const std::string&) {
         ::mkfifo(d.File("FIFO.BAK").c_str(), 0600);
         return d.File("FIFO.BAK");
       },
       FileStatus::kCannotCreate},
      {"a true copy",
       [&](const TempDir& d, const std::string&) {
         WriteAll(d.File("TRUE.BAK"), old);
         return d.File("TRUE.BAK");
       },
       FileStatus::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string save = dir.File("MIRUT01.DAT");
    WriteAll(save, old);
    ASSERT_EQ(::link(save.c_str(), dir.File("SECOND.DAT").c_str()), 0);  // so it can only go in place
    const std::string copy = c.copy(dir, save);
    std::vector<std::string> copies;
    if (!copy.empty()) copies.push_back(copy);
    const std::string image = OtherBytes(12000);
    EXPECT_EQ(WriteWholeFile(save, reinterpret_cast<const unsigned char*>(image.data()), image.size(), copies),
              c.expected);
    EXPECT_TRUE(ReadAll(save) == (c.expected == FileStatus::kOk ? image : old));
  }
}

// A temporary file still held by a running write is not stale, whatever its age.
TEST(WriteFaults, ATemporaryFileInUseIsNotRemoved) {
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  const std::string busy = dir.File(".mirut_e-Busy01");
  WriteAll(save, "old");
  WriteAll(busy, "in use");
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(busy.c_str(), O_RDONLY);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'E';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
    char c;
    while (::read(release[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'L');
  EXPECT_EQ(WriteWholeFile(save, reinterpret_cast<const unsigned char*>("new"), 3), FileStatus::kOk);
  EXPECT_EQ(ReadAll(busy), "in use");
  ::close(release[1]);
  ::waitpid(holder, nullptr, 0);
  EXPECT_EQ(WriteWholeFile(save, reinterpret_cast<const unsigned char*>("newer"), 5), FileStatus::kOk);
  EXPECT_FALSE(fs::exists(busy)) << "released, it is stale and goes with the next write";
  EXPECT_EQ(ReadAll(save), "newer");
}

// Killed at any moment of a large write, beside the save or in place in a read-only folder:
// the save is the old one or the new one, or else the history copy is the old one; and the next
// write leaves no temporary file. Half the kills fall anywhere in the sequence, half inside the
// write itself, part of the way through.
TEST(WriteFaults, AKillDuringALargeWriteLosesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "the read-only folder needs an unprivileged user to be played by root";
#if defined(__SANITIZE_ADDRESS__)
  constexpr std::size_t kSize = 16u << 20;  // the sanitizer's checks make every byte slow
#else
  constexpr std::size_t kSize = 64u << 20;
#endif
  constexpr int kKills = 6;
  using Clock = std::chrono::steady_clock;
  const std::string a = PatternBytes(kSize), b = OtherBytes(kSize);
  std::mt19937 rng{std::random_device{}()};
  for (const bool readOnlyFolder : {false, true}) {
    SCOPED_TRACE(readOnlyFolder ? "in place in a read-only folder" : "beside the save");
    TempDir dir;
    Scene s = NewScene(dir, 1, 1);
    s.before = a;
    s.image = b;
    WriteAll(s.save, a);
    if (readOnlyFolder) {
      Own(s.save, 0, 0666);
      Own(s.folder, 0, 0555);
      Own(s.dataHome, kNobody, 0700);
    }
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto signalWrite = [&] {
      if (::write(go[1], "w", 1) != 1) ::_exit(94);
    };
    // One whole sequence first, to learn how long it and the write in it take.
    const Clock::time_point start = Clock::now();
    Writer w = StartWrite(s, readOnlyFolder, nullptr, signalWrite);
    char c;
    ASSERT_EQ(::read(go[0], &c, 1), 1);
    Report r = Finish(w);
    ASSERT_TRUE(r.written) << r.errMsg;
    const auto total = Clock::now() - start;

    int killedInTheMiddle = 0;
    for (int round = 0; round < kKills; ++round) {
      s.before = ReadAll(s.save);
      s.image = s.before == a ? b : a;
      const bool duringTheWrite = round % 2 == 1;
      w = StartWrite(s, readOnlyFolder, nullptr, signalWrite);
      if (duringTheWrite) {
        // Killed once a new file beside the save has grown to a chosen part of the image, or,
        // in place, once the save has begun to change; whichever the write does.
        ASSERT_EQ(::read(go[0], &c, 1), 1);
        const auto part = static_cast<std::uintmax_t>(
            std::uniform_real_distribution<double>(0.05, 0.95)(rng) * static_cast<double>(kSize));
        const std::string head = s.before.substr(0, 4096);
        for (const auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
          bool reached = false;
          std::error_code ec;
          for (const auto& e : fs::directory_iterator(s.folder, ec)) {
            if (e.path() != s.save && e.path() != s.Bak() && e.file_size(ec) >= part) reached = true;
          }
          std::ifstream in(s.save, std::ios::binary);
          std::string now(4096, '\0');
          in.read(now.data(), 4096);
          if (reached || (readOnlyFolder && now != head)) break;
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      } else {
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(total).count();
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, std::max<long long>(1, span * 9 / 10))(rng)));
      }
      ::kill(w.pid, SIGKILL);
      r = Finish(w);
      if (r.exit == 128 + SIGKILL) ++killedInTheMiddle;
      // The byte the writer may have sent before it died is not for the next round.
      const int flags = ::fcntl(go[0], F_GETFL);
      ::fcntl(go[0], F_SETFL, flags | O_NONBLOCK);
      while (::read(go[0], &c, 1) == 1) {
      }
      ::fcntl(go[0], F_SETFL, flags);

      const std::string after = ReadAll(s.save);
      const auto copies = BackupHistory(s.HistoryRoot()).List(s.save);
      const bool whole = after == s.before || after == s.image;
      const bool kept = !copies.empty() && ReadAll(copies.back().path) == s.before;
      EXPECT_TRUE(whole || kept) << "round " << round << ": the save is cut and no copy holds what it was";
      if (!readOnlyFolder) {
        EXPECT_TRUE(whole) << "round " << round << ": a write beside the save cut it";
      }
      if (!whole) s.before = after;  // restored by hand in real life; here the next write goes on from it
    }
    EXPECT_GT(killedInTheMiddle, 0) << "every write ended before its kill";

    // The next write clears what the kills left.
    s.before = ReadAll(s.save);
    s.image = s.before == a ? b : a;
    r = WriteAsTheEditorsDo(s, readOnlyFolder, nullptr, nullptr);
    EXPECT_TRUE(r.written) << r.errMsg;
    EXPECT_TRUE(ReadAll(s.save) == s.image);
    EXPECT_EQ(TempsIn(s.folder), std::vector<std::string>{});
    EXPECT_EQ(TempsUnder(s.HistoryRoot()), std::vector<std::string>{});
    ::close(go[0]);
    ::close(go[1]);
  }
}
