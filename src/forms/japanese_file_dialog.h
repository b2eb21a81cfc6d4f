#pragma once

class QFileDialog;

namespace mirut::forms {

// Qt's own file dialog speaks Japanese with Qt's translation loaded, except for what it takes
// from the system's locale and file types: the type, size and date of each entry. Those are
// given here in Japanese too, and the filter is shown as the window names it, without the
// pattern after it. For the dialog of Qt's own, not a native one.
void ShowInJapanese(QFileDialog& dialog);

}  // namespace mirut::forms
