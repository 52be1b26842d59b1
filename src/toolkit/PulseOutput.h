#pragma once
// The program's sound output on a desktop: a PulseAudio (or PipeWire) server,
// fed from the sound library's own thread, so the sound plays on while the
// window thread sleeps.

#include "toolkit/Sound.h"

namespace fuwapomu {

// The one output to the server; it lives as long as the program.
SoundOutput& pulseOutput();

} // namespace fuwapomu
