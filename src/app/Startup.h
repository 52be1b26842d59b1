#pragma once
// What happens before Main: making sure there is a display to show the
// windows on, starting Qt, and turning failures into clear messages.

namespace fuwapomu {

// Returns the process's exit status when the program cannot start; Main itself never returns.
int runProgram(int argc, char** argv);

// "" when a display is there to show windows on, else one line that says
// what is missing and how to run the program without a desktop.
const char* missingDisplayMessage();

} // namespace fuwapomu
