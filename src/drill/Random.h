#pragma once
// The program's random source: seeded from the system clock each time a drill
// begins, or the one a test stands in at seams::random.

#include "drill/Problem.h"

namespace fuwapomu {

// The next value of the program's random source, 0 <= r < 1.
double NextRandom();
// Seeds the program's own source from the system clock.
void SeedRandom();
// The program's random source: the one SeedRandom seeds, or seams::random's.
RandomSource& ProgramRandom();

} // namespace fuwapomu
