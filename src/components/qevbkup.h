#pragma once

#include <string>

#include "platform/file_copy.h"

namespace mirut {

// Copies a file to a backup beside it, deriving the backup's name when none is given, and can
// copy the backup back or delete it. Nothing here raises: each operation returns false and
// leaves a message in ErrMsg when it fails, and leaves ErrMsg alone when it succeeds.
// The file names are read without leading and trailing blanks and control characters.
class TQevBackUpFile {
 public:
  std::string OrgFileName;
  std::string BackUpFileName;  // empty: derived from OrgFileName by DoBackUp
  std::string ErrMsg;

  // Copies OrgFileName over BackUpFileName. A derived name is used only when the path splits
  // whole: one cut to the split's limits fails as a copy that fails.
  bool DoBackUp();
  // The same, for a caller that flushes the backup's folder itself soon after (the write of the
  // save beside it): with kByCaller the backup's name is on disk once it has.
  bool DoBackUp(platform::FolderFlush flush);
  // Copies BackUpFileName over OrgFileName.
  bool DoRestore();
  // Deletes BackUpFileName; a file that is not there counts as deleted.
  bool DoDelete();
  // The path with ".BAK" in place of its extension; "" (and ErrMsg set) when its last
  // component holds a wildcard.
  std::string MakeBackUpName(const std::string& path);
};

}  // namespace mirut
