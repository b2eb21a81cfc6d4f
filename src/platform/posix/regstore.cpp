#include "platform/regstore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/posix/durable_write.h"
#include "platform/posix/regfile.h"

// The registry's stand-in: one registry export file per user in the XDG configuration directory.
// An accessor reads the file when it opens a key and keeps what it read until it closes it, so
// one restore or one save reads it once; nothing is kept between accessors. Changes are made
// under an exclusive lock on a file beside it, held from the first change (or the open that may
// create the key) until the key is closed, so that another process cannot slip an update in
// between the read and the write. The file is replaced whole and atomically at each change.
namespace mirut::platform {
namespace {

constexpr const char* kRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kBrokenMark = ".broken-";
constexpr std::size_t kBrokenKept = 3;
constexpr auto kLockPatience = std::chrono::seconds(5);

std::string& RootOverride() {
  static std::string root;
  return root;
}

std::string ConfigDir() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    return std::string(xdg) + "/mirut_e";
  }
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.config/mirut_e";
}

std::string StorePath() { return ConfigDir() + "/registry.reg"; }

constexpr int kMostLinks = 40;  // as the kernel allows in one path

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Where the file behind the store's name is: users who keep their dotfiles in a repository link
// registry.reg there, and a write must replace that file, not the link. A link whose file is
// not there yet ends at the name the file gets. False when the name ends at something that is
// no file to replace (a folder, a device, a loop of links, a link that cannot be read).
bool ResolveStore(const std::string& name, std::string& target) {
  target = name;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISLNK(st.st_mode)) return S_ISREG(st.st_mode);
    std::string to(4096, '\0');
    const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= to.size()) return false;
    to.resize(static_cast<std::size_t>(n));
    // A relative link is relative to the folder it is in.
    target = to.front() == '/' ? to : posix::ParentDir(target) + "/" + to;
  }
  return false;
}

// Full access means the store can be changed: the program's folder (the lock and the copies kept
// aside), the file, and the folder its rename happens in.
bool Writable(const std::string& file) {
  if (::access(ConfigDir().c_str(), W_OK | X_OK) != 0) return false;
  if (::access(posix::ParentDir(file).c_str(), W_OK | X_OK) != 0) return false;
  return !Exists(file) || ::access(file.c_str(), W_OK) == 0;
}

// What one line of the export file can hold.
bool Storable(std::string_view name) { return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

std::string FullPath(const std::string& key) {
  std::string path = kRoot;
  std::string_view k(key);
  while (!k.empty() && k.front() == '\\') k.remove_prefix(1);
  while (!k.empty() && k.back() == '\\') k.remove_suffix(1);
  // Appended piece by piece: GCC 12 at -O3 takes '"\\" + string' for an overlapping copy.
  if (!k.empty()) path.append(1, '\\').append(k);
  return path;
}

struct Snapshot {
  bool ok = false;  // false: the file is there but could not be read
  regfile::Parsed parsed;
  std::string raw;
};

// A missing file is an empty store. One that is there but cannot be read (or is no regular
// file, such as a FIFO that would block) is neither read nor replaced.
Snapshot Load(const std::string& path) {
  Snapshot s;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    s.ok = errno == ENOENT;
    return s;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) s.raw.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    s.raw.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!ok) return s;
  s.parsed = regfile::Parse(s.raw);
  s.ok = true;
  return s;
}

// The copies kept aside so far, oldest first: their names sort by their date.
std::vector<std::string> BrokenCopies(const std::string& path) {
  const std::string prefix = path.substr(path.find_last_of('/') + 1) + kBrokenMark;
  std::vector<std::string> copies;
  if (DIR* d = ::opendir(posix::ParentDir(path).c_str())) {
    while (const dirent* e = ::readdir(d)) {
      if (std::string_view(e->d_name).substr(0, prefix.size()) == prefix) copies.emplace_back(e->d_name);
    }
    ::closedir(d);
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

// registry.reg.broken-<date>-<time>; a second copy within the same second is numbered after
// the first ones, so that the names still sort by age.
std::string BrokenName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string name = path.substr(path.find_last_of('/') + 1) + kBrokenMark + stamp;
  int last = 0;
  for (const std::string& copy : BrokenCopies(path)) {
    if (copy == name) last = std::max(last, 1);
    if (copy.size() == name.size() + 4 && copy.compare(0, name.size() + 1, name + "-") == 0) {
      last = std::max(last, std::atoi(copy.c_str() + name.size() + 1));
    }
  }
  if (last == 0) return posix::ParentDir(path) + "/" + name;
  char counter[16];
  std::snprintf(counter, sizeof counter, "-%03d", std::min(last + 1, 999));
  return posix::ParentDir(path) + "/" + name + counter;
}

void PruneBroken(const std::string& path) {
  const std::vector<std::string> copies = BrokenCopies(path);
  for (std::size_t i = 0; i + kBrokenKept < copies.size(); ++i) {
    ::unlink((posix::ParentDir(path) + "/" + copies[i]).c_str());
  }
}

// The store's lock, shared by the accessors of this process so that two of them never wait for
// each other. Changes made here bump the generation, so an accessor can tell that what it read
// is no longer what the file holds.
struct ProcessLock {
  int fd = -1;
  int holders = 0;
  unsigned generation = 0;
};

ProcessLock& TheLock() {
  static ProcessLock lock;
  return lock;
}

bool AcquireLock() {
  ProcessLock& l = TheLock();
  if (l.holders > 0) {
    ++l.holders;
    return true;
  }
  const std::string path = StorePath() + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // Another copy holds it only while it reads and writes a small file; one that takes far longer
  // is stuck, and the change fails rather than the window hanging.
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
      ::close(fd);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  l.fd = fd;
  l.holders = 1;
  return true;
}

void ReleaseLock() {
  ProcessLock& l = TheLock();
  if (l.holders == 0 || --l.holders > 0) return;
  ::close(l.fd);  // drops the lock
  l.fd = -1;
}

}  // namespace

struct Registry::Impl {
  std::string key;  // full path of the open key, "" when none is open
  regfile::Document doc;
  bool locked = false;
  unsigned readAt = 0;      // the generation of the store when doc was read
  std::string keepAside;    // the file as read, while a rewrite would lose some of its lines
  bool mustKeepAside = false;

  ~Impl() { Unlock(); }

  bool Lock() {
    if (!locked) locked = AcquireLock();
    return locked;
  }
  void Unlock() {
    if (locked) ReleaseLock();
    locked = false;
  }

  bool Read(const std::string& path) {
    Snapshot s = Load(path);
    if (!s.ok) return false;
    doc = std::move(s.parsed.doc);
    mustKeepAside = s.parsed.dropped > 0;
    keepAside = mustKeepAside ? std::move(s.raw) : std::string();
    readAt = TheLock().generation;
    return true;
  }

  // Under the lock. A file that could not be read whole is copied aside first, so that no line
  // of it is lost with the rewrite; the copy goes beside the store's name, in the program's own
  // folder, not among the user's dotfiles where a link may lead.
  bool Store(const std::string& name, const std::string& target) {
    if (mustKeepAside) {
      if (!posix::ReplaceFileAtomically(BrokenName(name), keepAside, 0600)) return false;
      PruneBroken(name);
      mustKeepAside = false;
      keepAside.clear();
    }
    if (!posix::ReplaceFileAtomically(target, regfile::Serialize(doc), 0600)) return false;
    readAt = ++TheLock().generation;
    return true;
  }
};

Registry::Registry() : impl_(std::make_unique<Impl>()) {}
Registry::~Registry() = default;

bool Registry::OpenKey(const std::string& key, bool canCreate) {
  CloseKey();
  if (!Storable(key)) return false;
  const std::string name = StorePath();
  const std::string full = FullPath(key);
  std::string target;
  if (canCreate) {
    if (!posix::MakeDirs(ConfigDir(), 0700) || !ResolveStore(name, target) || !Writable(target) ||
        !impl_->Lock()) {
      return false;
    }
    if (!impl_->Read(target)) {
      impl_->Unlock();
      return false;
    }
    if (!impl_->doc.FindKey(full)) {
      impl_->doc.MakeKey(full);
      if (!impl_->Store(name, target)) {
        impl_->Unlock();
        return false;
      }
    }
  } else {
    if (!ResolveStore(name, target) || !Writable(target) || !impl_->Read(target) ||
        !impl_->doc.HasKeyOrChild(full)) {
      return false;
    }
  }
  impl_->key = full;
  return true;
}

void Registry::CloseKey() {
  impl_->key.clear();
  impl_->doc = {};
  impl_->keepAside.clear();
  impl_->Unlock();
}

std::optional<std::int32_t> Registry::ReadInteger(const std::string& name) {
  if (impl_->key.empty()) return std::nullopt;
  const regfile::Key* key = impl_->doc.FindKey(impl_->key);
  const regfile::Value* v = key ? key->Find(name) : nullptr;
  if (!v || v->type != regfile::ValueType::Dword) return std::nullopt;
  return static_cast<std::int32_t>(v->dword);
}

bool Registry::WriteInteger(const std::string& name, std::int32_t value) {
  if (impl_->key.empty() || !Storable(name)) return false;
  const std::string store = StorePath();
  std::string target;
  if (!impl_->locked) {
    // Opened for reading: what it read may be old by now.
    if (!ResolveStore(store, target) || !Writable(target) || !impl_->Lock() || !impl_->Read(target)) {
      return false;
    }
  } else if (!ResolveStore(store, target) ||
             (impl_->readAt != TheLock().generation && !impl_->Read(target))) {
    return false;
  }
  impl_->doc.MakeKey(impl_->key).SetDword(name, static_cast<std::uint32_t>(value));
  return impl_->Store(store, target);
}

std::string Registry::Location() { return StorePath(); }

void Registry::SetRoot(std::string root, std::string /*userRoot*/) { RootOverride() = std::move(root); }

}  // namespace mirut::platform
