#pragma once
// What is on the screen now, asked the same way by every window's tests.

namespace fuwapomu {
class Form;
}

namespace fuwapomu::test {

// How many top-level windows are visible.
int windowsOnScreen();
// Whether the window is loaded and visible.
bool isOnScreen(const Form& form);

} // namespace fuwapomu::test
