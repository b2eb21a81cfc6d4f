/*
 * Gives tests throwaway folders, whole-file reads and writes, and an environment that points at
 * private folders. The Windows and POSIX branches each define the same file-local helpers, and the
 * public classes and functions after them are built on those names, so a helper changed in one
 * branch needs its twin kept in step. IsolatedHome changes the environment of the whole process:
 * objects whose lifetimes overlap must end in reverse order, since a later one saves the values an
 * earlier one set.
 */
#include "support/temp_dir.h"

#include "platform/regstore.h"

#include <cstdlib>
#include <optional>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>

#include "support/win32_text.h"
#else
#include <filesystem>
#include <system_error>
#endif

namespace mirut::test {

namespace {

// The attempt number keeps the names of one retry loop apart even if the generator repeats a
// value.
std::string RandomName(std::mt19937_64& rng, int attempt) {
  return "mirut_test_" + std::to_string(rng()) + "_" + std::to_string(attempt);
}

#ifdef _WIN32
// Paths are UTF-8 here, as the code under test takes them; the system is called in UTF-16.
constexpr char kSep = '\\';

std::string MakeTempDir() {
  wchar_t base[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
  // On success n leaves out the terminating null; a value above MAX_PATH is the size the call
  // would have needed, with no usable path in base.
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::mt19937_64 rng{std::random_device{}() ^ ::GetTickCount64() ^ ::GetCurrentProcessId()};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string p = FromUtf16(std::wstring_view(base, n)) + RandomName(rng, attempt);  // base ends in '\'
    // Creation fails on a name that already exists, so a folder returned here is new; any failure
    // just moves on to the next name.
    if (::CreateDirectoryW(ToUtf16(p).c_str(), nullptr)) return p;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

// Tests may leave read-only files behind, and folders deeper than MAX_PATH: everything is
// removed through the "\\?\" form, which has no such limit, made removable first.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L'\\' + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // Judged from the attributes the search returned, which the reset above does not alter.
      // Reparse points are kept out so that the recursion never walks through a link into a folder
      // outside the tree.
      const bool is_dir = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
      if (is_dir) {
        RemoveTree(path);
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::RemoveDirectoryW(path.c_str());  // a junction: remove the link, not what it points to
      } else {
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryW(dir.c_str());
}

// The prefix is added once, at the root; the recursion only appends names, so every deeper path
// carries it too.
void RemoveTree(const std::string& dir) { RemoveTree(LongPath(dir)); }

void SetEnv(const char* name, const std::string& value) { _wputenv_s(ToUtf16(name).c_str(), ToUtf16(value).c_str()); }
void UnsetEnv(const char* name) { _wputenv_s(ToUtf16(name).c_str(), L""); }  // an empty value removes it

std::optional<std::string> GetEnv(const char* name) {
  const wchar_t* value = _wgetenv(ToUtf16(name).c_str());
  if (!value) return std::nullopt;
  return FromUtf16(value);
}

std::set<std::string> ListNames(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((LongPath(dir) + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.insert(FromUtf16(name));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

// Sharing writes lets this open a file another process is still writing. A file that cannot be
// opened reads as "", the same as an empty one, and a read error part way returns what came before
// it.
std::string ReadBytes(const std::string& path) {
  const HANDLE h = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string bytes;
  char buffer[64 * 1024];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(h);
  return bytes;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  const HANDLE h = ::CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  bool ok = true;
  while (ok && left > 0) {
    DWORD done = 0;
    // At most 1 MiB goes out per call, which also keeps the size within a DWORD: 2,500,000 bytes
    // go as 1,048,576, 1,048,576 and 402,848.
    const DWORD chunk = left < (1u << 20) ? static_cast<DWORD>(left) : (1u << 20);
    // A call that succeeds but writes nothing counts as a failure; otherwise the loop would never
    // end.
    ok = ::WriteFile(h, data, chunk, &done, nullptr) && done > 0;
    data += done;
    left -= done;
  }
  // CloseHandle stands first so that the handle is closed even when a write has failed.
  return ::CloseHandle(h) && ok;
}
#else
namespace fs = std::filesystem;
constexpr char kSep = '/';

std::string MakeTempDir() {
  const fs::path base = fs::temp_directory_path();
  std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path p = base / RandomName(rng, attempt);
    std::error_code ec;
    // For a directory that already exists this returns false without an error, and the next name
    // is tried.
    if (fs::create_directory(p, ec)) {
      fs::permissions(p, fs::perms::owner_all, ec);
      return p.string();
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

// Tests may leave read-only files behind; make them removable first.
void RemoveTree(const std::string& dir) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Done before the increment, which is what opens a subfolder, so a folder without read or
    // search permission can still be entered. The increment then overwrites ec, so a failed change
    // of permissions does not stop the walk.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir, ec);
}

void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
void UnsetEnv(const char* name) { unsetenv(name); }

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // An empty file sets the fail bit of s here, which does no harm as only its text is used.
  s << in.rdbuf();
  return s.str();
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed by hand so that an error in the final flush shows in the state returned below.
  out.close();
  return static_cast<bool>(out);
}

std::set<std::string> ListNames(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}
#endif

}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::File(const std::string& name) const { return path_ + kSep + name; }

// The three TempDir members are built before this body runs, so their folders exist by the time
// the variables name them.
IsolatedHome::IsolatedHome() {
  const std::pair<const char*, std::string> vars[] = {
      {"XDG_CONFIG_HOME", config_.path()},
      {"XDG_RUNTIME_DIR", runtime_.path()},
      {"XDG_DATA_HOME", data_.path()},
      {"LOCALAPPDATA", data_.path()},
  };
  for (const auto& [name, value] : vars) {
    // Unset and set-but-empty are recorded apart through had. The name can be kept as a bare
    // pointer because it points to a string literal, which outlives vars.
    Saved s{name, false, {}};
    if (const std::optional<std::string> v = GetEnv(name)) {
      s.had = true;
      s.value = *v;
    }
    saved_.push_back(s);
    SetEnv(name, value);
  }
#ifdef _WIN32
  std::mt19937_64 rng{std::random_device{}() ^ ::GetTickCount64() ^ ::GetCurrentProcessId()};
  registry_root_ = "Software\\mirut_e-tests\\" + RandomName(rng, 0);
  platform::Registry::SetRoot("HKEY_CURRENT_USER\\" + registry_root_);
#endif
}

// The folders are removed after this body, when the members are destroyed, so the variables have
// stopped naming them by then.
IsolatedHome::~IsolatedHome() {
#ifdef _WIN32
  platform::Registry::SetRoot("");
  ::RegDeleteTreeW(HKEY_CURRENT_USER, ToUtf16(registry_root_).c_str());
#endif
  for (const Saved& s : saved_) {
    if (s.had) {
      SetEnv(s.name, s.value);
    } else {
      UnsetEnv(s.name);
    }
  }
}

std::string ReadAll(const std::string& path) { return ReadBytes(path); }

std::set<std::string> Names(const std::string& dir) { return ListNames(dir); }

// Throws rather than returning a status, so a fixture that was not written stops the test there;
// ReadAll gives no such sign.
void WriteAll(const std::string& path, const std::string& bytes) {
  if (!WriteBytes(path, bytes)) throw std::runtime_error("cannot write fixture " + path);
}

}  // namespace mirut::test
