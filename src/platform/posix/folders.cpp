// A minimal POSIX side of the user's folders, so that the native build links; the backup
// history's own branch brings the full one.
#include "platform/folders.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/posix/durable_write.h"

namespace mirut::platform {

std::string UserDataDir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/mirut_e";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/share/mirut_e";
  return "";
}

char PathSeparator() { return '/'; }

bool MakeFolders(const std::string& dir) { return posix::MakeDirs(dir, 0700); }

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace mirut::platform
