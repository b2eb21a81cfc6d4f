#include "support/temp_dir.h"

#include "platform/regstore.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace mirut::test {

namespace {

std::string RandomName(std::mt19937_64& rng, int attempt) {
  return "mirut_test_" + std::to_string(rng()) + "_" + std::to_string(attempt);
}

#ifdef _WIN32
// Paths are ANSI strings here, as the code under test hands them to the A functions; the
// standard library's filesystem would give UTF-8 instead.
constexpr char kSep = '\\';

std::string MakeTempDir() {
  char base[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathA(sizeof base, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::mt19937_64 rng{std::random_device{}() ^ ::GetTickCount64() ^ ::GetCurrentProcessId()};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string p = std::string(base) + RandomName(rng, attempt);  // base ends in '\'
    if (::CreateDirectoryA(p.c_str(), nullptr)) return p;
  }
  throw std::runtime_error("cannot create a temporary directory");
}

// Tests may leave read-only files behind; make everything removable first.
void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = dir + kSep + name;
      ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool is_dir = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                          !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
      if (is_dir) {
        RemoveTree(path);
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::RemoveDirectoryA(path.c_str());  // a junction: remove the link, not what it points to
      } else {
        ::DeleteFileA(path.c_str());
      }
    } while (::FindNextFileA(find, &entry));
    ::FindClose(find);
  }
  ::SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::RemoveDirectoryA(dir.c_str());
}

void SetEnv(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }
void UnsetEnv(const char* name) { _putenv_s(name, ""); }  // an empty value removes it

std::set<std::string> ListNames(const std::string& dir) {
  std::set<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = ::FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
  return names;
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
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(dir, ec);
}

void SetEnv(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
void UnsetEnv(const char* name) { unsetenv(name); }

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

IsolatedHome::IsolatedHome() {
  const std::pair<const char*, std::string> vars[] = {
      {"XDG_CONFIG_HOME", config_.path()},
      {"XDG_RUNTIME_DIR", runtime_.path()},
      {"XDG_DATA_HOME", data_.path()},
      {"LOCALAPPDATA", data_.path()},
  };
  for (const auto& [name, value] : vars) {
    Saved s{name, false, {}};
    if (const char* v = std::getenv(name)) {
      s.had = true;
      s.value = v;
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

IsolatedHome::~IsolatedHome() {
#ifdef _WIN32
  platform::Registry::SetRoot("");
  ::RegDeleteTreeA(HKEY_CURRENT_USER, registry_root_.c_str());
#endif
  for (const Saved& s : saved_) {
    if (s.had) {
      SetEnv(s.name, s.value);
    } else {
      UnsetEnv(s.name);
    }
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Names(const std::string& dir) { return ListNames(dir); }

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path);
}

}  // namespace mirut::test
