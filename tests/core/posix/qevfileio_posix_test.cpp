// The save image on POSIX: a file held by another process, read-only files, and a disk that
// fills up, cuts reads short or fails to flush. Writes that did not reach the disk whole must
// never be reported as done, and a failed read must leave the loaded image alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "components/qevfileio.h"
#include "platform/posix/file_io_hooks.h"
#include "support/image.h"
#include "support/messages.h"
#include "support/posix_process.h"
#include "support/read_faults.h"
#include "support/restore.h"
#include "support/temp_dir.h"

using namespace mirut::test;
using mirut::TQevFileDump;
using mirut::platform::posix::FileIoHooks;
using mirut::platform::posix::SaveFileIo;


TEST(PosixQevFileDump, FileLockedByAnotherProcessIsNeitherReadNorTouched) {
  TempDir dir;
  const std::string path = dir.File("MIRUT01.DAT");
  WriteAll(path, "on disk");
  TQevFileDump image;
  Fill(image, "in memory");
  image.FileName = path;
  {
    LockHolder other(path);
    ASSERT_TRUE(other.locked());
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, CannotOpen(path));
    EXPECT_EQ(ImageBytes(image), "in memory");
    image.ErrMsg.clear();
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, CannotCreate(path));
    EXPECT_EQ(ReadAll(path), "on disk");  // not even emptied
  }
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  EXPECT_EQ(ReadAll(path), "in memory");
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
}

// Root may write any file, so the case runs in a child that has dropped to nobody.
TEST(PosixQevFileDump, ReadOnlyFileIsReadButNotWritten) {
  TempDir dir;
  const std::string path = dir.File("MIRUT01.DAT");
  WriteAll(path, "read only");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const int code = InChild([&] {
    if (!DropToNobody()) return 9;
    TQevFileDump image;
    image.FileName = path;
    if (!image.ReadFile()) return 1;
    image.SetDataAsUChar('R', 0);
    if (image.WriteFile()) return 2;
    return image.ErrMsg == CannotCreate(path) ? 0 : 3;
  });
  EXPECT_EQ(code, 0) << "1: not read, 2: written, 3: wrong text, 9: could not drop root";
  EXPECT_EQ(ReadAll(path), "read only");
}

// A file size limit cuts the write short for real: the write fails, and the save on disk keeps
// its previous content whole, since the new one only takes its place once it is all written.
TEST(PosixQevFileDump, ShortWriteIsAWriteErrorAndLeavesTheSaveAsItWas) {
  TempDir dir;
  const std::string path = dir.File("MIRUT01.DAT");
  const std::string bytes = PatternBytes(10000);
  WriteAll(path, bytes);
  const int code = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 9;
    TQevFileDump image;
    image.FileName = path;
    if (!image.ReadFile()) return 1;
    image.SetDataAsUChar(0xEE, 0);
    if (image.WriteFile()) return 2;
    if (image.ErrMsg != kWriteError) return 3;
    image.FileName = dir.File("NEW.DAT");  // a new file that cannot be written is not left behind
    if (image.WriteFile() || ::access(image.FileName.c_str(), F_OK) == 0) return 4;
    return 0;
  });
  EXPECT_EQ(code, 0) << "1: not read, 2: reported as written, 3: wrong text, 4: new file left";
  EXPECT_TRUE(ReadAll(path) == bytes);
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"MIRUT01.DAT"}) << "a temporary file was left beside the save";
}

TEST(PosixQevFileDump, WrittenSaveKeepsItsPermissionsAndItsLinks) {
  TempDir dir;
  const std::string path = dir.File("MIRUT01.DAT");
  WriteAll(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const std::string link = dir.File("LINK.DAT");
  ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
  TQevFileDump image;
  Fill(image, "new content");
  image.FileName = link;
  ASSERT_TRUE(image.WriteFile()) << image.ErrMsg;
  struct stat st {}, lst {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  ASSERT_EQ(::lstat(link.c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadAll(path), "new content");
}

TEST(PosixQevFileDump, FailedFlushOrCloseIsAWriteError) {
  struct Case {
    const char* what;
    void (*fail)(FileIoHooks&);
  };
  const Case cases[] = {
      {"fsync", [](FileIoHooks& h) { h.fsync = [](int) { errno = EIO; return -1; }; }},
      {"close", [](FileIoHooks& h) { h.close = [](int fd) { ::close(fd); errno = EIO; return -1; }; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const Restore hooks(SaveFileIo());
    c.fail(SaveFileIo());
    TQevFileDump image;
    Fill(image, "data");
    image.FileName = dir.File("MIRUT01.DAT");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, kWriteError);
  }
}

// Reading into the old image would leave a half-read one that the editors then write back;
// a failed read must leave the loaded image exactly as it was.
TEST(PosixQevFileDump, FailedReadKeepsThePreviousImage) {
  using Read = ssize_t (*)(int, void*, std::size_t);
  static int calls;
  ExpectEachFailedReadKeepsTheImage<Read>(
      SaveFileIo(), calls,
      {
          {"file ends early",
           [](int fd, void* buf, std::size_t n) -> ssize_t { return calls++ == 0 ? ::read(fd, buf, n < 100 ? n : 100) : 0; }},
          {"EIO", [](int, void*, std::size_t) -> ssize_t { errno = EIO; return -1; }},
          {"EIO after a part",
           [](int fd, void* buf, std::size_t n) -> ssize_t {
             if (calls++ == 0) return ::read(fd, buf, n / 2);
             errno = EIO;
             return -1;
           }},
      });
}

TEST(PosixQevFileDump, ReadsThatComeInPiecesOrAreInterruptedStillLoadTheWholeFile) {
  TempDir dir;
  const std::string bytes = PatternBytes(9642);
  WriteAll(dir.File("MIRUT01.DAT"), bytes);
  const Restore hooks(SaveFileIo());
  static int calls;
  calls = 0;
  SaveFileIo().read = [](int fd, void* buf, std::size_t n) -> ssize_t {
    if (calls++ % 2 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::read(fd, buf, n < 1000 ? n : 1000);
  };
  TQevFileDump image;
  image.FileName = dir.File("MIRUT01.DAT");
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  EXPECT_TRUE(ImageBytes(image) == bytes);
}

// Kernel attribute files report a length of a page and give far fewer bytes: a short read
// that no test hook has arranged.
TEST(PosixQevFileDump, FileShorterThanItsReportedLengthIsAReadError) {
  std::string path;
  for (const char* candidate : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/kernel/uevent_seqnum",
                                "/sys/kernel/kexec_loaded", "/sys/power/state"}) {
    struct stat st {};
    if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::size_t>(st.st_size) > ReadAll(candidate).size()) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) GTEST_SKIP() << "no attribute file here reports more than it holds";
  TQevFileDump image;
  Fill(image, "kept");
  image.FileName = path;
  EXPECT_FALSE(image.ReadFile());
  EXPECT_EQ(image.ErrMsg, kReadError);
  EXPECT_EQ(ImageBytes(image), "kept");
}

// Memory is made scarce for real with an address-space limit in a child.
TEST(PosixQevFileDump, OutOfMemoryKeepsTheImage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator aborts where the plain one fails";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer's allocator aborts where the plain one fails";
#endif
#endif
  TempDir dir;
  const std::string huge = dir.File("huge.dat");
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 32), 0);  // sparse: no disk space used
    ::close(fd);
  }
  const int code = InChild([&] {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    if (pages == 0) return 9;
    const rlim_t budget = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
    const rlimit limit{budget, budget};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) return 9;

    TQevFileDump image;
    Fill(image, "kept");
    image.FileName = huge;
    if (image.ReadFile()) return 1;
    if (image.ErrMsg != kNoMemory || ImageBytes(image) != "kept") return 2;
    image.ErrMsg.clear();
    image.Offset = INT_MAX;
    image.SetDataAsUInt(0xFFFFFFFFu, INT_MAX);
    if (image.ErrMsg != kNoMemory) return 3;
    image.Offset = 0;
    return ImageBytes(image) == "kept" ? 0 : 4;
  });
  EXPECT_EQ(code, 0) << "1: read, 2: read failed wrongly, 3: setter's text, 4: image changed, 9: no limit";
}

// Only regular files are saves. A FIFO has no writer to wait for and a device no end, and a
// socket cannot be opened at all: each is refused at once, also behind a link, and the loaded
// image stays as it was.
TEST(PosixQevFileDump, OnlyRegularFilesAreRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("FIFO.DAT").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.File("FIFO.DAT").c_str(), dir.File("TO_FIFO.DAT").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/full", dir.File("TO_FULL.DAT").c_str()), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir.File("SOCKET.DAT");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::mkdir(dir.File("FOLDER.DAT").c_str(), 0700);
  for (const std::string& path : {dir.File("FIFO.DAT"), dir.File("TO_FIFO.DAT"), std::string("/dev/zero"),
                                  dir.File("TO_FULL.DAT"), socketPath, dir.File("FOLDER.DAT")}) {
    SCOPED_TRACE(path);
    const int code = InChild([&] {
      ::alarm(10);
      TQevFileDump image;
      Fill(image, "kept");
      image.FileName = path;
      if (image.ReadFile()) return 1;
      if (image.ErrMsg != CannotOpen(path)) return 2;
      return ImageBytes(image) == "kept" ? 0 : 3;
    });
    EXPECT_EQ(code, 0) << "1: read, 2: wrong text, 3: image changed, 128 + 14: hung";
  }
  ::close(sock);
}
