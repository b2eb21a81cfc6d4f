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

// The size of the regular file path; nullopt when there is none.
std::optional<std::uint64_t> RegularFileSize(const std::string& path);

// True when a and b are names of one and the same existing file (hard links, links, "./").
bool AreOneFile(const std::string& a, const std::string& b);

// The full path of an existing file, links resolved, in the form that names it uniquely on this
// system (on Windows also without regard to case); nullopt when it cannot be found.
std::optional<std::string> CanonicalPath(const std::string& path);

// The full path CanonicalPath gives path, also for a name that is not there (yet) in a folder
// that is: the one it would give once the file is made. nullopt when neither can be found.
std::optional<std::string> CanonicalName(const std::string& path);

}  // namespace mirut::platform
