#pragma once

#include <string>

#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"

namespace mirut {

// The write of a save as "ファイル書き込み" makes it, in two steps around the storing of the
// fields: first the .BAK beside the save and the history's copy, then the image written with
// both offered as covers. What lies between (a question, the fields) is the caller's; before
// them, whether the file has changed on disk since it was read can be asked.
class SaveWriter {
 public:
  SaveWriter(TQevFileDump& image, TQevBackUpFile& backup, BackupHistory& history)
      : image_(image), backup_(backup), history_(history) {}

  // How the file about to be written stands against the image's Stamp.
  enum class DiskChange {
    kNone,      // as it was read or last written, or nothing is known of this name
    kChanged,   // there then and now, but its size, its time or its bytes differ
    kAppeared,  // not there when its name was chosen, there now
    kGone,      // there then, not now
  };
  // Compares what stands at the image's FileName with its Stamp: the size and time first, then
  // the bytes. A file that cannot be read now is judged by its size and time. Changes nothing.
  DiskChange ChangeOnDisk() const;

  struct Prepared {
    bool backedUp = false;     // the .BAK was made
    bool saveExists = false;   // there is a save on disk that the write replaces
    std::string historyCopy;   // when there is no .BAK: the history's copy made already, "" if none
  };

  // The .BAK of orgFileName (the file as the person named it; the image's FileName is what is
  // written), derived afresh every time, and the history's part. Without a .BAK the history's
  // copy is made at once, so that a question can name it; otherwise the write keeps the old
  // bytes there itself, which mostly costs no copy. Nothing here stops a write.
  Prepared Prepare(const std::string& orgFileName);

  // Writes the image; the history is trimmed to its bounds afterwards. The image's ErrMsg tells
  // a failure.
  bool Write();

  // Whether a write without a .BAK needs the person's yes: the save exists and has none.
  static bool NeedsConsent(const Prepared& p) { return p.saveExists && !p.backedUp; }

 private:
  TQevFileDump& image_;
  TQevBackUpFile& backup_;
  BackupHistory& history_;
};

}  // namespace mirut
