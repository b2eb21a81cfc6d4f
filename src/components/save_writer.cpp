/*
 * Compares a save on disk with what was read, gathers copies of its old bytes, then writes the
 * image over it. Prepare leaves its results in image_ and Write acts on them, so Prepare has to
 * run before each Write. ChangeOnDisk alters nothing.
 */
#include "components/save_writer.h"

#include <vector>

#include "platform/file_access.h"
#include "platform/folders.h"

namespace mirut {

SaveWriter::DiskChange SaveWriter::ChangeOnDisk() const {
  if (!image_.Stamp || image_.Stamp->fileName != image_.FileName) return DiskChange::kNone;
  const TFileStamp& then = *image_.Stamp;
  const std::optional<platform::FileState> now = platform::RegularFileState(image_.FileName);
  if (!then.present) return now ? DiskChange::kAppeared : DiskChange::kNone;
  if (!now) return DiskChange::kGone;
  // A differing size or time settles it without reading the file; equal ones go on to the hash,
  // which notices a same-sized edit that kept the old time.
  if (now->size != then.size || now->modified != then.modified) return DiskChange::kChanged;
  std::vector<unsigned char> bytes;
  if (!then.hash || platform::ReadWholeFile(image_.FileName, bytes) != platform::FileStatus::kOk) {
    return DiskChange::kNone;
  }
  return ContentHash(bytes.data(), bytes.size()) == *then.hash ? DiskChange::kNone : DiskChange::kChanged;
}

SaveWriter::Prepared SaveWriter::Prepare(const std::string& orgFileName) {
  Prepared p;
  backup_.OrgFileName = orgFileName;
  // Derived afresh from the file of this write, never left from the previous one.
  backup_.BackUpFileName.clear();
  // A file typed in as new has nothing to back up and is still written.
  p.backedUp = backup_.DoBackUp();
  p.saveExists = platform::IsRegularFile(image_.FileName);

  // Emptied ahead of the early returns, so that a new file or a missing .BAK inherits no names
  // from an earlier Prepare.
  image_.BackUpCopies.clear();
  image_.KeepOldAt.clear();
  if (p.backedUp) image_.BackUpCopies.push_back(backup_.BackUpFileName);
  if (!p.saveExists) return p;
  if (!p.backedUp) {
    p.historyCopy = history_.Keep(image_.FileName);
    if (!p.historyCopy.empty()) image_.BackUpCopies.push_back(p.historyCopy);
    return p;
  }
  const BackupHistory::Planned planned = history_.PlanCopy(image_.FileName);
  image_.KeepOldAt = planned.keepAt;
  if (!planned.existing.empty()) image_.BackUpCopies.push_back(planned.existing);
  return p;
}

bool SaveWriter::Write() {
  const bool written = image_.WriteFile();
  // Runs after a failed write too: only KeepOldAt decides.
  if (!image_.KeepOldAt.empty()) history_.Prune(image_.FileName);
  return written;
}

}  // namespace mirut
