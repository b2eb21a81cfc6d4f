#pragma once

#include <set>
#include <string>
#include <vector>

namespace mirut::test {

// A fresh directory removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of an entry in the directory, with the platform's own separator.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Points XDG_CONFIG_HOME, XDG_RUNTIME_DIR and XDG_DATA_HOME (on Windows LOCALAPPDATA) at private
// folders for the object's lifetime, so tests never touch the real placement store, guard or
// backup history of the user running them. On Windows the store's root moves to a key of the
// object's own below HKEY_CURRENT_USER, removed with it; the guard there is a named mutex and
// stays.
class IsolatedHome {
 public:
  IsolatedHome();
  ~IsolatedHome();

  std::string ConfigDir() const { return config_.path(); }
  std::string RuntimeDir() const { return runtime_.path(); }
  // Where the user's data folder (and with it the backup history) now lies.
  std::string DataDir() const { return data_.path(); }

 private:
  struct Saved {
    const char* name;
    bool had = false;
    std::string value;
  };
  TempDir config_;
  TempDir runtime_;
  TempDir data_;
  std::string registry_root_;  // Windows: the key below HKEY_CURRENT_USER
  std::vector<Saved> saved_;
};

// Whole-file helpers for fixtures.
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);

// The names of what a folder holds, "." and ".." left out, in UTF-8; none when it cannot be
// listed. On Windows these helpers take paths of any length.
std::set<std::string> Names(const std::string& dir);

}  // namespace mirut::test
