#pragma once

#include "forms/ui_seam.h"

namespace mirut::forms {

// The platform's open-file dialog for a "description|pattern" filter: the system's common dialog
// on Windows, Qt's own elsewhere. The chosen name comes back in the platform's own path form.
OpenFileResult ShowOpenFileDialog(QWidget* parent, const OpenFileRequest& request);

}  // namespace mirut::forms
