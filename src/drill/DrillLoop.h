#pragma once
// The drill: problem after problem on the drill window until the child
// presses the end button. The window's handlers only leave the child's
// command in ButtonCode; everything else happens here.

#include <QtGlobal>

namespace fuwapomu {

// Loads the drill window, adapts it to the chosen course and shows it.
void ShowDrillScreen();
// Runs problems until the child ends the drill.
void RunDrill();
// The mascot's reply to a wrong answer.
void ReactWrong();
// Blinks the rings round the answer, then praises it.
void ReactCorrect();
// Says "ヒントだよ。", shows the hint for the problem and points at it.
void ShowHint(qint16 Dividend, qint16 Divisor);

} // namespace fuwapomu
