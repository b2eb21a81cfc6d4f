#include "forms/open_dialog.h"

#include <QDir>

#include "forms/ui_seam.h"

namespace mirut::forms {

bool TOpenDialog::Execute() {
  const OpenFileResult r = Ui().OpenFile(owner_, OpenFileRequest{Filter, FileName});
  // The name is shown and used in the platform's own form ("C:\saves\MIRUT01.DAT" on Windows),
  // whichever separators the dialog or the user gave.
  if (r.accepted) FileName = QDir::toNativeSeparators(r.fileName);
  return r.accepted;
}

}  // namespace mirut::forms
