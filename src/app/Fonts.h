#pragma once
// The fonts the windows were designed with, and the free fonts of an
// ordinary Linux desktop that stand in for them.

#include <QString>

namespace fuwapomu {

// Maps "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝" and "Times New Roman" to the IPA P fonts
// and Liberation Serif, and makes the first the controls' default. Called once at start.
void installFonts();

// "" when the fonts for the game's Japanese texts are there, else one line
// for standard error that says which are missing and where they come from.
QString missingFontsMessage();

} // namespace fuwapomu
