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

// Every temporary file this program makes beside a file it writes is named so: hidden, and of a
// shape nobody types (the prefix, 16 lowercase hex digits, a tilde), so that clean-up never
// takes a file of the user's for one. The first 8 digits say whose it is (TempKey of the file it
// stands in for); the other 8 are random.
inline constexpr std::string_view kTempPrefix = ".mirut_e-tmp-";

// The owner part of the temporary names that stand in for path: a hash of its last piece, so that
// the temps of two saves in one folder are told apart.
std::string TempKey(const std::string& path);

// A path in folder of that shape, for owner, that names nothing yet (random; not reserved).
std::string NewTempPath(const std::string& folder, const std::string& owner);

// Creates a new temporary file in folder for owner, locked (flock) for as long as the returned
// descriptor is open, so that RemoveStaleTemps leaves it alone. name receives its path. -1 when
// none can be made; errno tells why.
int CreateLockedTemp(const std::string& folder, std::string& name, const std::string& owner);

// A locked file in folder with no name at all (O_TMPFILE): a kill leaves nothing behind. -1
// where the file system or /proc cannot do that; then CreateLockedTemp is the way.
int CreateUnnamedTemp(const std::string& folder);

// Gives the unnamed file fd a temporary name in folder for owner at the last moment. False when
// it cannot.
bool NameUnnamedTemp(int fd, const std::string& folder, std::string& name, const std::string& owner);

// Puts the file named from at to, never replacing a file that stands at to (EEXIST then):
// renameat2 with RENAME_NOREPLACE, else a link and an unlink, else (a file system that has
// neither) a look and a rename, which leaves a moment in which a file created at to is replaced.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Removes the temporary files of this program in folder that no process holds: what a crash or
// a kill left behind. Files of other names, and temporary files still in use, stay. With an
// owner, only that owner's: a save's write holds no lock on what the game saved until it has
// looked at it under a temporary name, and only a write of that same save (which the save's lock
// keeps from running at once) may take that name for stale.
void RemoveStaleTemps(const std::string& folder, const std::string& owner = "");

// Replaces path by a file holding content: written to a temporary file beside it, flushed,
// then renamed over it. A crash leaves either the old file or the new one, never half of one.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Creates dir and its parents with the given mode where missing. True when dir is a directory.
bool MakeDirs(const std::string& dir, mode_t mode);

}  // namespace mirut::platform::posix
