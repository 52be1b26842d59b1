#pragma once
// The program's spine: the state the windows and the drill share, the waits
// every window uses, and Main, which leads the child from the demo to the
// course selection and the drill and back, for as long as the program runs.

#include <QtGlobal>

namespace fuwapomu {

class Form;

constexpr qint16 True = -1;
constexpr qint16 False = 0;

// 0 = no course chosen yet; otherwise the chosen course's number in the course table.
extern qint16 CourseNo;
// The drill window's last command, one of the ButtonCodes below.
extern qint16 ButtonCode;
namespace ButtonCodes {
constexpr qint16 None = 0;
constexpr qint16 Answer = 1; // the answer button, or Enter in an answer box
constexpr qint16 Hint = 2; // the hint button
constexpr qint16 End = 3; // the end button
} // namespace ButtonCodes
// Flag: the current problem is finished.
extern qint16 ProblemDone;
// Flag: the drill goes on with another problem.
extern qint16 KeepPlaying;

// Processes pending events, sleeps ms milliseconds, processes events again.
void Pause(quint32 ms);
constexpr quint32 TickMs = 50;
// n times: sleep a tick, then process pending events.
void WaitTicks(qint16 n);
// Places the window in the middle of the screen (Left first, then Top).
void CentreOnScreen(Form& window);
// Half the difference between screen and window, as CentreOnScreen takes it:
// the difference goes to the nearest whole twip (a half to the even one),
// then is halved, truncating toward zero.
qint32 CentredPosition(float screenSize, float windowSize);

// Runs the program: the demo once, then selection and drill for ever. It
// never returns; the program ends when the child closes a window.
[[noreturn]] void Main();

} // namespace fuwapomu
