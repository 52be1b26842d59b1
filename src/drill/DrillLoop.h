#pragma once
// The drill: problem after problem on the drill window until the child
// presses the end button.

namespace fuwapomu {

// Loads the drill window, adapts it to the chosen course and shows it.
void ShowDrillScreen();
// Runs problems until the child ends the drill.
void RunDrill();

} // namespace fuwapomu
