#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace mirut::forms {

// Runs handler when the keyboard focus leaves the control for another control of the same
// window, by any means (Tab, a click on a field, a button or a tab), before that other control
// handles the click. It does not run when the window as a whole loses the focus (another
// application, a message box or a menu), so a message shown by the handler cannot trigger it again.
void OnExit(QWidget* control, std::function<void()> handler);

}  // namespace mirut::forms
