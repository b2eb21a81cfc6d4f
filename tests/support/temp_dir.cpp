#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace mirut::test {

TempDir::TempDir() {
  const fs::path base = fs::temp_directory_path();
  std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const fs::path p = base / ("mirut_test_" + std::to_string(rng()) + "_" + std::to_string(attempt));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      fs::permissions(p, fs::perms::owner_all, ec);
      path_ = p.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only files behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

namespace {
void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}
void UnsetEnv(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}
}  // namespace

IsolatedHome::IsolatedHome() {
  if (const char* v = std::getenv("XDG_CONFIG_HOME")) { had_config_ = true; old_config_ = v; }
  if (const char* v = std::getenv("XDG_RUNTIME_DIR")) { had_runtime_ = true; old_runtime_ = v; }
  SetEnv("XDG_CONFIG_HOME", config_.path());
  SetEnv("XDG_RUNTIME_DIR", runtime_.path());
}

IsolatedHome::~IsolatedHome() {
  if (had_config_) SetEnv("XDG_CONFIG_HOME", old_config_); else UnsetEnv("XDG_CONFIG_HOME");
  if (had_runtime_) SetEnv("XDG_RUNTIME_DIR", old_runtime_); else UnsetEnv("XDG_RUNTIME_DIR");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write fixture " + path);
}

}  // namespace mirut::test
