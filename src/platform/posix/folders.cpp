/*
 * Answers questions about folders and files through POSIX calls, handing failure back as an empty
 * string, an empty list, nullopt or false. UserDataDir only names a folder, and creating one is
 * left to MakeFolders. CanonicalName builds on CanonicalPath, and the other functions keep no
 * state between calls.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/durable_write.h"

namespace mirut::platform {

std::string UserDataDir() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/mirut_e";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') {
    home = pw->pw_dir;
  }
  // Neither HOME nor the password entry gave an absolute path, so callers must be ready for an
  // empty result.
  if (home.empty()) return "";
  return home + "/.local/share/mirut_e";
}

char PathSeparator() { return '/'; }

bool MakeFolders(const std::string& dir) { return posix::MakeDirs(dir, 0700); }

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives the same empty list as one with no entries.
  DIR* d = posix::OpenFolderForListing(dir);
  if (!d) return names;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
}

std::optional<FileState> RegularFileState(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // The time is nanoseconds since the epoch in one integer: 5 s and 20 ns become 5000000020.
  return FileState{static_cast<std::uint64_t>(st.st_size),
                   std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

bool AreOneFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  // Device and inode together identify a file, so hard links and symbolic links to it match too.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string canonical(resolved);
  std::free(resolved);
  return canonical;
}

// Also names a file that does not exist yet, provided its folder does: the folder is resolved and
// the last part appended unchanged.
std::optional<std::string> CanonicalName(const std::string& path) {
  if (std::optional<std::string> existing = CanonicalPath(path)) return existing;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return std::nullopt;  // there, but cannot be resolved
  const std::size_t cut = path.find_last_of('/');
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::string parent = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  const std::optional<std::string> folder = CanonicalPath(parent);
  if (!folder) return std::nullopt;
  // The root already ends in a slash, so it is dropped here to give "/x" and not "//x".
  return (*folder == "/" ? "" : *folder) + "/" + name;
}

}  // namespace mirut::platform
