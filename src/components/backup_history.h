#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mirut {

// The safety net behind the .BAK: before every write the bytes being replaced are also kept in
// the user's data folder, one folder per save, so that a save can be had back whatever became
// of its .BAK. The oldest copy there is of a save (the player's original, unless its copy could
// not be made) is kept for good; of the later ones the most recent are kept within kMaxRecent
// copies and kMaxRecentBytes.
// Nothing here raises; a failure leaves its text in ErrMsg.
class BackupHistory {
 public:
  static constexpr std::size_t kMaxRecent = 20;
  static constexpr std::uint64_t kMaxRecentBytes = 64ull << 20;

  // root: the folder of all saves' histories; "" means <UserDataDir>/backups.
  explicit BackupHistory(std::string root = "");

  // Where one save's copies are: found once, and carried by a plan.
  struct Place;

  struct Copy {
    std::string path;  // the copy's full path
    std::string when;  // local time of the copy, "YYYY-MM-DD HH:MM:SS"
    std::uint64_t size = 0;
    bool first = false;  // the oldest copy of this save there is, kept for good
    unsigned long long number = 0;  // the copy's number in its name, counted from 1 for the save
  };

  // Copies the save as it is on disk now into its history, durably, and prunes the history to
  // its bounds. The copy's path; "" when there was nothing to copy (no such regular file) or the
  // copy failed (ErrMsg says which).
  std::string Keep(const std::string& save);

  // For a write about to replace save, which keeps the old bytes itself as it does so
  // (platform::WriteSaveFile): where they are to go. keepAt is "" when no new copy is needed,
  // the newest one holding these bytes already (existing then names it), and when the history
  // cannot take one (ErrMsg says why). The plan names more copies (NewCopyName) and is pruned
  // to the bounds afterwards (Prune).
  struct Planned {
    std::string keepAt;
    std::string existing;
    std::shared_ptr<const Place> place;  // none when the history cannot take a copy
    unsigned long long next = 0;         // the lowest number a further copy may get
  };
  Planned PlanCopy(const std::string& save);

  // A name for one more copy in the plan's folder, never one given before; "" when the plan
  // has no folder or the numbers have run out (ErrMsg says which). It is the first copy (named
  // so) when the folder holds no copy at the time of asking.
  std::string NewCopyName(Planned& plan);

  // Removes the oldest copies beyond the bounds; the first copy and the newest stay. The oldest
  // copy there is is the one marked first, whatever became of a copy named first before it.
  void Prune(const Planned& plan);

  // After a write kept the file it replaced as a copy of its own: the plan's existing copy, which
  // holds the same bytes, is one too many and goes, unless it is the first copy.
  void DropDuplicate(const Planned& plan);
  void Prune(const std::string& save);

  // The copies of save, oldest first.
  std::vector<Copy> List(const std::string& save) const;

  // The folder that holds save's copies (it may not exist yet); "" when the save cannot be found.
  std::string FolderFor(const std::string& save) const;

  const std::string& Root() const { return root_; }

  std::string ErrMsg;

 private:
  std::optional<Place> Locate(const std::string& save) const;
  // The copies in place's folder, oldest first, with their sizes when sized; next receives the
  // number the next copy gets.
  std::vector<Copy> CopiesIn(const Place& place, unsigned long long* next, bool sized) const;
  void PruneIn(const Place& place);
  void MarkTheOldest(const Place& place, std::vector<Copy>& copies) const;

  std::string root_;
};

}  // namespace mirut
