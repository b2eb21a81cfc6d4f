#pragma once

#include <string>

namespace mirut::platform {

// Copies the regular file source to target, replacing target if it exists. The copy is exact,
// carries the source's permission bits where the file system keeps them, and is on disk under
// its name before true is returned (a folder that cannot be flushed after the rename does not
// undo that). Until then the previous target stays as it was, also when the copy fails half
// way (a full disk).
// Fails when source is missing or no regular file, and when source and target are one file,
// whatever names they go by.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Removes the file path. True when it is gone afterwards, also when there was none; false when
// something of that name exists and could not be removed.
bool RemoveFile(const std::string& path);

}  // namespace mirut::platform
