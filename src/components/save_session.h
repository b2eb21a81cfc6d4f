#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_texts.h"

namespace mirut::platform {
class SaveLock;
}

namespace mirut {

// One save's load and write, as the editors and the tool make them: the image, its .BAK, its
// history copies and its stamp, and the lock that lets one writer at a time at the save. The
// questions between the steps are the caller's; each step is told what the person answered.
// Whatever a write replaces is kept: bytes that are not what was read or last written (nor what
// the person agreed to write over) are not replaced at all, and a copy of them is kept.
class SaveSession {
 public:
  // historyRoot "" is the user's own (BackupHistory's default).
  SaveSession(TQevFileDump& image, TQevBackUpFile& backup, std::string historyRoot = "");
  ~SaveSession();
  SaveSession(const SaveSession&) = delete;
  SaveSession& operator=(const SaveSession&) = delete;

  // The lock file of save: <UserDataDir>/locks/<hash of its canonical name>.lock; "" when there
  // is no such place.
  static std::string LockPathFor(const std::string& save);

  // Takes the lock of save for the rest of the session, waiting up to waitMilliseconds for
  // another holder. False only when someone else held it all that time: a lock that cannot be
  // made (no user data folder) is gone without, the writes' own check still standing.
  bool Lock(const std::string& save, int waitMilliseconds);

  // The sizes a whole save can have (the layout's: every field inside it, within the bound).
  struct SaveSizes {
    std::uint64_t minimum = 0;
    std::uint64_t maximum = 0;
  };
  struct Loaded {
    enum Kind { kLoaded, kOddSize, kFailed } kind = kFailed;
    std::uint64_t size = 0;  // kOddSize: the file's size, looked at before a byte was read
    bool tooLarge = false;   // kOddSize: larger than any save (else too short for every field)
  };
  // Reads path into the image. A file that cannot be a whole save is not read unless the person
  // agreed to it (then this is called again with oddSizeAgreed). kFailed: the image's ErrMsg.
  Loaded Load(const std::string& path, const SaveSizes& sizes, bool oddSizeAgreed = false);

  // The image is to be written to path, over whatever stands there now (restore: the image was
  // read from a copy): that is what the write may replace, and a change to it since is one.
  void WriteOver(const std::string& path);

  struct Checked {
    bool busy = false;  // another writer held the save's lock; nothing else was done
    DiskChange change = DiskChange::kNone;
    bool backedUp = false;    // the .BAK was made
    bool saveExists = false;  // a save stands at the image's FileName
    std::string backUpName;   // the .BAK's name, "" when none could be derived
    std::string historyCopy;  // without a .BAK: the history's copy, "" if none (historyError)
    std::string historyError;
    // The write needs the person's yes: a save stands there and got no .BAK.
    bool NeedsConsent() const { return saveExists && !backedUp; }
  };
  // Before "ファイル書き込み": under the save's lock, whether the file on disk is still what the
  // image was read from or last wrote. When it is (or overChange: the person agreed to write over
  // the change already asked about), the .BAK of orgFileName (the file as the person named it) is
  // made and the history's part planned; without a .BAK the history's copy is made here, so that
  // the question can name it.
  Checked CheckBeforeWrite(const std::string& orgFileName, bool overChange = false);

  struct Agreed {
    bool overChange = false;     // the change on disk asked about may be written over
    bool withoutBackUp = false;  // a write with no .BAK is fine
  };
  struct Outcome {
    enum Kind {
      kWritten,
      kChangedOnDisk,  // what stood there was not what may be replaced: not written, a copy kept
      kFailed,         // message says why (and where the old bytes are, when not in the save)
      kBusy,           // another writer held the save's lock
      kNotAgreed,      // a yes the write needs was not given
    } kind = kFailed;
    std::string message;
    std::string historyProblem;  // a copy the history could not take; the write went on
  };
  // The image written over the save, after CheckBeforeWrite and the answers; the history pruned
  // afterwards, the lock let go unless Lock took it for the session.
  Outcome Write(const Agreed& agreed);

  // Compares what stands at the image's FileName with its Stamp: the size and time first, then
  // the bytes. A file that cannot be read now is judged by its size and time. Changes nothing.
  DiskChange ChangeOnDisk() const;

  BackupHistory& History() { return history_; }

 private:
  bool TakeLock(int waitMilliseconds);
  void LetGoUnlessHeldForTheSession();
  void FlushBackUpsFolder();
  platform::SaveWriteGuard GuardFor(const Agreed& agreed);

  TQevFileDump& image_;
  TQevBackUpFile& backup_;
  BackupHistory history_;
  std::unique_ptr<platform::SaveLock> lock_;
  bool lockedForTheSession_ = false;
  // What the latest check found on disk when it saw a change: the bytes a yes to that question
  // lets the write replace. nullopt: no file, or nothing seen.
  std::optional<std::uint64_t> seenHash_;
  Checked checked_;
  BackupHistory::Planned plan_;
  // The .BAK whose name is not yet flushed to disk: the write flushes the save's folder, which
  // is the .BAK's, and one flush then commits both.
  std::string backUpToFlush_;
};

}  // namespace mirut
