#pragma once

#include <string>

namespace mirut::platform {

// Whether a copy flushes its folder itself, or leaves that to a caller that flushes the same
// folder soon anyway (one flush then commits both names).
enum class FolderFlush { kNow, kByCaller };

// Copies the regular file source to target, replacing target if it exists. The copy is exact,
// carries the source's permission bits where the file system keeps them, and is on disk under
// its name before true is returned (a folder that cannot be flushed after the rename does not
// undo that). With kByCaller the copy's bytes are on disk, but its name is only once the caller
// has called FlushFolderOf(target). Until then the previous target stays as it was, also when
// the copy fails half way (a full disk).
// Fails when source is missing or no regular file, and when source and target are one file,
// whatever names they go by.
bool CopyFileReplacing(const std::string& source, const std::string& target,
                       FolderFlush flush = FolderFlush::kNow);

// Puts on disk the names made, renamed or removed in the folder that holds path. Cheap when
// nothing is pending there. Best effort: a folder that cannot be flushed is left to the file
// system, which writes it soon.
void FlushFolderOf(const std::string& path);

// Removes the file path. True when it is gone afterwards, also when there was none; false when
// something of that name exists and could not be removed.
bool RemoveFile(const std::string& path);

}  // namespace mirut::platform
