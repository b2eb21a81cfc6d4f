#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Folders of the user's own and what lies in them, for the backup history.
namespace mirut::platform {

// The program's folder for the user's data, not made by this call: $XDG_DATA_HOME/mirut_e
// (~/.local/share/mirut_e by default) on POSIX, %LOCALAPPDATA%\mirut_e on Windows. "" when the
// system names none.
std::string UserDataDir();

// The separator of path pieces on this platform ('/' or '\\').
char PathSeparator();

// Creates dir and its missing parents, private to the user where the system allows it. True
// when dir is a folder afterwards.
bool MakeFolders(const std::string& dir);

// The names of the entries of dir, without "." and ".."; empty when it cannot be read.
std::vector<std::string> ListFolder(const std::string& dir);

// What the file system says of a regular file without reading it: its size and when its content
// last changed, in nanoseconds since 1970 (UTC) at the file system's own resolution.
struct FileState {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const FileState&) const = default;
};

// The state of the regular file path (links followed); nullopt when there is none: missing, a
// folder, a device, or a name that cannot be looked at. Works while another program holds it.
std::optional<FileState> RegularFileState(const std::string& path);

// The size of the regular file path; nullopt when there is none.
inline std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  const std::optional<FileState> state = RegularFileState(path);
  return state ? std::optional<std::uint64_t>(state->size) : std::nullopt;
}

// True when a and b are names of one and the same existing file (hard links, links, "./").
bool AreOneFile(const std::string& a, const std::string& b);

// The full path of an existing file, links resolved, in the form that names it uniquely on this
// system (on Windows also without regard to case); nullopt when it cannot be found.
std::optional<std::string> CanonicalPath(const std::string& path);

// The full path CanonicalPath gives path, also for a name that is not there (yet) in a folder
// that is: the one it would give once the file is made. nullopt when neither can be found.
std::optional<std::string> CanonicalName(const std::string& path);

}  // namespace mirut::platform
