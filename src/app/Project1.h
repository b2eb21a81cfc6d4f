#pragma once

#include <QIcon>

namespace mirut::app {

// The program: the single-instance guard, the main menu and its event loop. Returns 0 in every
// case. Creates the Qt application itself.
int WinMain(int argc, char** argv);

// Makes the pictures (icon, About box) available to the windows.
void LoadResources();

// The windows' icon, in the sizes that are shown; needs the resources.
QIcon WindowIcon();

// The same once the Qt application and the application object exist (tests call this).
int RunApplication();

}  // namespace mirut::app
