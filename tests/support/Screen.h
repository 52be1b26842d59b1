#pragma once
// What is on the screen now, asked the same way by every window's tests, and
// what the windows' tables say should be there.

#include <QSize>

namespace fuwapomu {
class Form;
}

namespace fuwapomu::test {

// How many top-level windows are visible.
int windowsOnScreen();
// Whether the window is loaded and visible.
bool isOnScreen(const Form& form);
// The client area the window's table gives it, in pixels.
QSize designedClientSize(const Form& form);

} // namespace fuwapomu::test
