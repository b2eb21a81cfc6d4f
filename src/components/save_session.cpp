#include "components/save_session.h"

#include <algorithm>

#include <cstdio>
#include <utility>
#include <vector>

#include "components/pathsplit.h"
#include "platform/file_access.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "platform/save_lock.h"
#include "text/fieldtext.h"

namespace mirut {

namespace {

// How long a write from a window waits for another writer: a person is waiting.
constexpr int kWaitInAWindow = 3000;

std::optional<std::uint64_t> HashOfFile(const std::string& file) {
  std::vector<unsigned char> bytes;
  if (platform::ReadWholeFile(file, bytes) != platform::FileStatus::kOk) return std::nullopt;
  return ContentHash(bytes.data(), bytes.size());
}

std::string FolderOf(const std::string& path) {
  const PathParts parts = SplitPath(path);
  return parts.drive + parts.directory;
}

}  // namespace

SaveSession::SaveSession(TQevFileDump& image, TQevBackUpFile& backup, std::string historyRoot)
    : image_(image), backup_(backup), history_(std::move(historyRoot)) {}

SaveSession::~SaveSession() { FlushBackUpsFolder(); }

void SaveSession::FlushBackUpsFolder() {
  if (backUpToFlush_.empty()) return;
  platform::FlushFolderOf(backUpToFlush_);
  backUpToFlush_.clear();
}

std::string SaveSession::LockPathFor(const std::string& save) {
  const std::string data = platform::UserDataDir();
  const std::optional<std::string> canonical = platform::CanonicalName(save);
  if (data.empty() || !canonical) return "";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(
                    ContentHash(reinterpret_cast<const unsigned char*>(canonical->data()), canonical->size())));
  const char sep = platform::PathSeparator();
  return data + sep + "locks" + sep + hex + ".lock";
}

bool SaveSession::Lock(const std::string& save, int waitMilliseconds) {
  lock_.reset();
  lockedForTheSession_ = false;
  const std::string path = LockPathFor(save);
  if (path.empty()) return true;
  lock_ = std::make_unique<platform::SaveLock>(path, waitMilliseconds);
  if (lock_->state() == platform::SaveLock::State::kBusy) {
    lock_.reset();
    return false;
  }
  lockedForTheSession_ = true;
  return true;
}

bool SaveSession::TakeLock(int waitMilliseconds) {
  if (lock_) return true;
  const std::string path = LockPathFor(image_.FileName);
  if (path.empty()) return true;
  lock_ = std::make_unique<platform::SaveLock>(path, waitMilliseconds);
  if (lock_->state() != platform::SaveLock::State::kBusy) return true;
  lock_.reset();
  return false;
}

void SaveSession::LetGoUnlessHeldForTheSession() {
  if (!lockedForTheSession_) lock_.reset();
}

SaveSession::Loaded SaveSession::Load(const std::string& path, const SaveSizes& sizes, bool oddSizeAgreed) {
  Loaded loaded;
  // Looked at before a byte is read, so that a huge file is asked about, not read.
  if (const std::optional<std::uint64_t> size = platform::RegularFileSize(path);
      size && (*size < sizes.minimum || *size > sizes.maximum) && !oddSizeAgreed) {
    loaded.kind = Loaded::kOddSize;
    loaded.size = *size;
    loaded.tooLarge = *size > sizes.maximum;
    return loaded;
  }
  image_.FileName = path;
  loaded.kind = image_.ReadFile() ? Loaded::kLoaded : Loaded::kFailed;
  return loaded;
}

void SaveSession::WriteOver(const std::string& path) {
  image_.FileName = path;
  TFileStamp stamp = TFileStamp::Of(path);
  if (stamp.present) stamp.hash = HashOfFile(path);
  image_.Stamp = std::move(stamp);
}

DiskChange SaveSession::ChangeOnDisk() const {
  if (!image_.Stamp || image_.Stamp->fileName != image_.FileName) return DiskChange::kNone;
  const TFileStamp& then = *image_.Stamp;
  const std::optional<platform::FileState> now = platform::RegularFileState(image_.FileName);
  if (!then.present) return now ? DiskChange::kAppeared : DiskChange::kNone;
  if (!now) return DiskChange::kGone;
  if (now->size != then.size || now->modified != then.modified) return DiskChange::kChanged;
  if (!then.hash) return DiskChange::kNone;
  // A file that cannot be read now is judged by its size and time.
  const std::optional<std::uint64_t> hash = HashOfFile(image_.FileName);
  return !hash || *hash == *then.hash ? DiskChange::kNone : DiskChange::kChanged;
}

SaveSession::Checked SaveSession::CheckBeforeWrite(const std::string& orgFileName, bool overChange) {
  FlushBackUpsFolder();
  checked_ = {};
  plan_ = {};
  if (!TakeLock(kWaitInAWindow)) {
    checked_.busy = true;
    return checked_;
  }
  checked_.change = ChangeOnDisk();
  if (checked_.change != DiskChange::kNone && !overChange) {
    seenHash_ = HashOfFile(image_.FileName);
    LetGoUnlessHeldForTheSession();
    return checked_;
  }
  if (checked_.change == DiskChange::kNone) seenHash_.reset();

  backup_.OrgFileName = orgFileName;
  // Derived afresh from the file of this write, never left from the previous one.
  backup_.BackUpFileName.clear();
  // A file typed in as new has nothing to back up and is still written.
  checked_.backedUp = backup_.DoBackUp(platform::FolderFlush::kByCaller);
  checked_.backUpName = Trim(backup_.BackUpFileName);
  if (checked_.backedUp) backUpToFlush_ = checked_.backUpName;
  checked_.saveExists = platform::IsRegularFile(image_.FileName);
  if (checked_.saveExists && !checked_.backedUp) {
    checked_.historyCopy = history_.Keep(image_.FileName);
    if (checked_.historyCopy.empty()) checked_.historyError = history_.ErrMsg;
  }
  if (checked_.saveExists) {
    plan_ = history_.PlanCopy(image_.FileName);
  }
  LetGoUnlessHeldForTheSession();
  return checked_;
}

// What this write may replace (what was read or last written, or the change the person agreed
// to), what covers an in-place write, and where what it replaces goes.
platform::SaveWriteGuard SaveSession::GuardFor(const Agreed& agreed) {
  platform::SaveWriteGuard guard;
  if (checked_.backedUp) guard.copiesOfOld.push_back(checked_.backUpName);
  if (!checked_.historyCopy.empty()) guard.copiesOfOld.push_back(checked_.historyCopy);
  if (!plan_.existing.empty()) guard.copiesOfOld.push_back(plan_.existing);
  if (image_.Stamp && image_.Stamp->fileName == image_.FileName && (!image_.Stamp->present || image_.Stamp->hash)) {
    const std::optional<std::uint64_t> read = image_.Stamp->present ? image_.Stamp->hash : std::nullopt;
    const std::optional<std::uint64_t> seen = agreed.overChange ? seenHash_ : std::nullopt;
    guard.mayReplace = [read, seen](const unsigned char* data, std::size_t size) {
      const std::uint64_t h = ContentHash(data, size);
      return (read && h == *read) || (seen && h == *seen);
    };
  }
  const std::string save = image_.FileName;
  guard.copyName = [this, save] {
    // A save that was not there at the check has no plan yet; it is there now.
    if (!plan_.place) {
      plan_ = history_.PlanCopy(save);
      if (!plan_.place) return std::string();
    }
    // The name the plan chose first, then further ones.
    if (!plan_.keepAt.empty()) return std::exchange(plan_.keepAt, std::string());
    return history_.NewCopyName(plan_);
  };
  // The file the write replaces is kept as it is, even where the history's newest copy holds its
  // bytes already: a game that rewrites its save in place may still be writing into it through a
  // descriptor it opened before the swap, and only that file gets those bytes. The older copy
  // then goes. The copy the check made (no .BAK) is the one the question named, and stays alone.
  guard.keepReplaced = checked_.historyCopy.empty();
  return guard;
}

SaveSession::Outcome SaveSession::Write(const Agreed& agreed) {
  Outcome outcome;
  if (checked_.NeedsConsent() && !agreed.withoutBackUp) {
    outcome.kind = Outcome::kNotAgreed;
    return outcome;
  }
  if (!TakeLock(kWaitInAWindow)) {
    outcome.kind = Outcome::kBusy;
    outcome.message = texts::SaveBusy(image_.FileName);
    return outcome;
  }

  const platform::SaveWriteGuard guard = GuardFor(agreed);

  platform::SaveWriteResult result;
  const bool written = image_.WriteFile(guard, result);
  // A write that failed replaced nothing, so nothing went unkept.
  if (result.keepFailed && (written || result.status == platform::FileStatus::kChangedOnDisk)) {
    outcome.historyProblem = history_.ErrMsg.empty() ? "履歴へのコピーを作成できません。" : history_.ErrMsg;
  }
  if (std::any_of(result.kept.begin(), result.kept.end(), [](const auto& k) { return k.replaced; })) {
    history_.DropDuplicate(plan_);
  }
  history_.Prune(plan_);
  // The write's flush of the save's folder committed the .BAK's name too; else this is its flush.
  if (result.folderFlushed && FolderOf(backUpToFlush_) == FolderOf(image_.FileName)) backUpToFlush_.clear();
  FlushBackUpsFolder();
  LetGoUnlessHeldForTheSession();

  if (written) {
    outcome.kind = Outcome::kWritten;
  } else if (result.status == platform::FileStatus::kChangedOnDisk) {
    outcome.kind = Outcome::kChangedOnDisk;
    outcome.message = image_.ErrMsg;
  } else {
    outcome.kind = Outcome::kFailed;
    outcome.message = image_.ErrMsg;
    if (!result.oldBytesAt.empty()) {
      // Appended piece by piece: "\n" + ... makes GCC 12 at -O3 warn of a bogus overlap.
      outcome.message += '\n';
      outcome.message += texts::OldBytesAt(result.oldBytesAt);
    }
  }
  return outcome;
}

}  // namespace mirut
