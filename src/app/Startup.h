#pragma once
// What happens before Main: making sure there is a display to show the
// windows on, starting Qt, and turning failures into clear messages.

#include <QString>

namespace fuwapomu {

// Returns the process's exit status when the program cannot start; Main itself never returns.
int runProgram(int argc, char** argv);

// Loads Qt's own Japanese texts (context menus, message box buttons).
void installQtTranslations();

// The Qt platforms to try, in order, when the user has named none: "" to keep
// Qt's own choice. On a Wayland desktop the windows go through XWayland
// first: the program centres its windows and places the frameless demo
// itself, which a Wayland client cannot do. Without XWayland they fall back
// to Wayland itself.
const char* platformChoice();

// Where no session bus is named (DBUS_SESSION_BUS_ADDRESS) and none listens at
// $XDG_RUNTIME_DIR/bus, the bus library would launch one of its own through the
// X display the first time Qt's accessibility asks for the bus: a daemon that
// outlives the program and a file in the user's home. Names the bus that
// dbus-launch started earlier for this display if it still runs, otherwise an
// address that cannot be reached, so Qt goes on without a bus; true then.
bool switchOffALaunchedSessionBus();

} // namespace fuwapomu
