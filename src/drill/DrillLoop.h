#pragma once
// The drill: problem after problem on the drill window until the child
// presses the end button. The window's handlers only leave the child's
// command in ButtonCode; everything else happens here.

#include <QString>
#include <QtGlobal>

namespace fuwapomu {

// What the mascot says on the drill window, word for word.
namespace DrillSays {
inline const QString Asking = QStringLiteral("キーボードで答えてね。");
inline const QString Wrong = QStringLiteral("ちがうよ。もういちど！");
inline const QString Right = QStringLiteral("そうです！よくできました。");
inline const QString Hint = QStringLiteral("ヒントだよ。");
inline const QString Ending = QStringLiteral("終わりにします。");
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
// Says DrillSays::Hint, shows the hint for the problem and points at it.
void ShowHint(qint16 Dividend, qint16 Divisor);

} // namespace fuwapomu
