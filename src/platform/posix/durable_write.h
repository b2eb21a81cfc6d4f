#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// POSIX-only helpers for writes that must either reach the disk whole or be reported as failed.
namespace mirut::platform::posix {

// Writes every byte, retrying after EINTR and short writes. False on any error; errno is kept.
bool WriteAll(int fd, const void* data, std::size_t size);

// The folder part of path ("." for a bare name).
std::string ParentDir(const std::string& path);

// Flushes the directory that holds path, so that a create or rename in it survives a crash.
bool SyncParentDir(const std::string& path);

// Opens dir for reading its entries without touching its access time where the system allows
// it: a folder read before every write would otherwise cost one more disk write at its flush.
// nullptr when it cannot be read.
DIR* OpenFolderForListing(const std::string& dir);

// Takes the exclusive flock on fd without waiting, retrying after EINTR. False when another
// holds it (or on any error): how a file in use is told apart, as a sharing violation is on
// Windows.
bool LockAlone(int fd);

// Every temporary file this program makes beside a file it writes is named so: hidden, and
// easy to tell from anything of the user's.
inline constexpr std::string_view kTempPrefix = ".mirut_e-";

// Creates a new temporary file in folder, locked (flock) for as long as the returned descriptor
// is open, so that RemoveStaleTemps leaves it alone. name receives its path. -1 when none can be
// made; errno tells why.
int CreateLockedTemp(const std::string& folder, std::string& name);

// Removes the temporary files of this program in folder that no process holds: what a crash or
// a kill left behind. Files of other names, and temporary files still in use, stay.
void RemoveStaleTemps(const std::string& folder);

// Replaces path by a file holding content: written to a temporary file beside it, flushed,
// then renamed over it. A crash leaves either the old file or the new one, never half of one.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Creates dir and its parents with the given mode where missing. True when dir is a directory.
bool MakeDirs(const std::string& dir, mode_t mode);

}  // namespace mirut::platform::posix
