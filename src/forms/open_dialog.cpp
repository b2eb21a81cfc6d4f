#include "forms/open_dialog.h"

#include "forms/ui_seam.h"

namespace mirut::forms {

bool TOpenDialog::Execute() {
  const OpenFileResult r = Ui().OpenFile(owner_, OpenFileRequest{Filter, FileName});
  if (r.accepted) FileName = r.fileName;
  return r.accepted;
}

}  // namespace mirut::forms
