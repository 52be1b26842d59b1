#pragma once
// The drill: problem after problem on the drill window until the child
// presses the end button. The window's handlers only leave the child's
// command in ButtonCode; everything else happens here.

#include <QtGlobal>

namespace fuwapomu {

// What the mascot says on the drill window, word for word.
namespace DrillSays {
inline constexpr const char* Asking = "キーボードで答えてね。";
inline constexpr const char* Wrong = "ちがうよ。もういちど！";
inline constexpr const char* Right = "そうです！よくできました。";
inline constexpr const char* Hint = "ヒントだよ。";
inline constexpr const char* Ending = "終わりにします。";
} // namespace DrillSays

// How long the drill lets a reaction stand, in 50 ms ticks.
constexpr qint16 TicksAfterRightAnswer = 10;
constexpr qint16 TicksAfterWrongAnswer = 5;
// The rings round the answer boxes blink this often before the praise, a step every 100 ms.
constexpr int RingBlinks = 5;
constexpr quint32 RingBlinkMs = 100;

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
