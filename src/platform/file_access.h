#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mirut::platform {

// Whole-file access for save files. Both calls hold the file without sharing while they work:
// the open fails while another program holds it, and nobody else sees it half read or written.
enum class FileStatus {
  kOk,
  kCannotOpen,    // reading: missing, a folder, held by someone else, no permission
  kCannotCreate,  // writing: cannot be created or emptied, held by someone else, read-only
  kReadError,     // opened, but fewer bytes came than the file's length, or the device failed
  kWriteError,    // not every byte was written and flushed to the disk
  kNoMemory,      // no buffer of the file's length could be had
};

// Reads the existing file path whole. out receives its content only on kOk; otherwise it is
// left exactly as it was.
FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

// Writes size bytes as the whole content of path, creating it if missing, and flushes them to
// the disk. The new content replaces the old only once all of it is on the disk: on kWriteError
// an existing file keeps its previous content and a new one is not left behind. (Where nothing
// can be created beside the file, it is emptied and written in place, and then keeps whatever
// part was written.)
FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size);

}  // namespace mirut::platform
