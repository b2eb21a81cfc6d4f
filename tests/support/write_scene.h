#pragma once

// POSIX only: the scene of one write of a save as the editors make it (the .BAK, the history
// copy, the write with both offered as covers), made in a process of its own, and the rows of the
// fault table that checks it: what each sets up, as which user, what it expects.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "platform/file_access.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/param_name.h"
#include "support/posix_process.h"
#include "support/temp_dir.h"

namespace mirut::test {

namespace fs = std::filesystem;

constexpr uid_t kStranger = 4321;  // a user who is neither root nor the one writing

// What a regular file holds; "" for anything else (reading a FIFO would wait for a writer).
inline std::string Bytes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  return ReadAll(path);
}

inline void Own(const std::string& path, uid_t uid, mode_t mode) {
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
inline void UseUpSpace(const std::string& dir) {
  const int fd = ::open((dir + "/ballast").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'B');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "B", 1) > 0) {
  }
  ::close(fd);
}
inline void UseUpInodes(const std::string& dir) {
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

inline Writer StartWrite(const Scene& s, bool asNobody, const std::function<void()>& inChild,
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
    TQevFileDump image;
    image.FileName = s.save;
    mirut::SaveSession session(image, bk, s.HistoryRoot());
    const mirut::SaveSession::Checked checked = session.CheckBeforeWrite(s.save);
    const bool backedUp = checked.backedUp;
    if (betweenCopiesAndWrite) betweenCopiesAndWrite();
    for (std::size_t i = 0; i < s.image.size(); ++i)
      image.SetDataAsUChar(static_cast<unsigned char>(s.image[i]), static_cast<int>(i));
    const bool written = session.Write({false, true}).kind == mirut::SaveSession::Outcome::kWritten;
    // The history's copy as it stands after the write: made before it, or kept by it.
    std::string kept = checked.historyCopy;
    if (kept.empty()) {
      const std::vector<BackupHistory::Copy> copies = session.History().List(s.save);
      if (!copies.empty()) kept = copies.back().path;
    }
    // No stream: with no descriptor to spare, the sanitizers' check of a stream's type fails.
    const std::string text = std::string(backedUp ? "1" : "0") + '\n' + kept + '\n' + (written ? "1" : "0") + '\n' +
                             image.ErrMsg;
    if (::write(out[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(91);
    ::_exit(0);
  }
  ::close(out[1]);
  return {pid, out[0]};
}

inline Report Finish(const Writer& w) {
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

inline Report WriteAsTheEditorsDo(const Scene& s, bool asNobody, const std::function<void()>& inChild,
                                  const std::function<void()>& betweenCopiesAndWrite) {
  return Finish(StartWrite(s, asNobody, inChild, betweenCopiesAndWrite));
}

enum class Expect { kWritten, kCannotCreate, kWriteError };

// What a row's set-up gives back: a reason to skip the row here, or nothing.
using Maybe = std::optional<std::string>;
using Arrange = std::function<Maybe(Scene&)>;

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

// For a row that arranges nothing beyond the save itself.
inline Maybe NothingToArrange(Scene&) { return std::nullopt; }

inline FaultCase Case(const char* name, Arrange arrange) {
  FaultCase c;
  c.name = name;
  c.arrange = std::move(arrange);
  return c;
}

inline Scene NewScene(const TempDir& dir, std::size_t saveSize, std::size_t imageSize) {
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
inline Maybe OnTmpfs(Scene& s, const std::string& options) {
  fs::remove_all(s.folder);
  s.mounts.push_back(std::make_unique<Tmpfs>(s.folder, options));
  if (!s.mounts.back()->mounted()) return "mounting a tmpfs is not permitted here (" + s.mounts.back()->error() + ")";
  ::chmod(s.folder.c_str(), 0755);
  WriteAll(s.save, s.before);
  return std::nullopt;
}

inline void ExpectOwner(const std::string& path, uid_t uid) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid) << path;
  EXPECT_EQ(st.st_gid, uid) << path;
}

inline void ExpectFifo(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

inline void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The table's rows, one test each; it needs root, which mounts file systems and plays other users.
class WriteFault : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the table needs root: it mounts file systems and plays other users";
  }
};

inline std::string RowName(const ::testing::TestParamInfo<FaultCase>& info) { return TestName(info.param.name); }

}  // namespace mirut::test
