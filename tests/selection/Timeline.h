#pragma once
// Pieces of the timeline the child must see in the course selection window:
// the mascot's greeting and goodbye, her blinking mouth, the buttons going
// grey. Controls of the selection window go by their own names.

#include "drill/Courses.h"
#include "selection/SentakuGamen.h"
#include "support/Steps.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fuwapomu::test {

// The window under test, whose controls go by their own names in the steps.
inline const QString Home = QStringLiteral("SentakuGamen");

inline const QString& Greeting = SelectionSays::Greeting;
inline const QString& Goodbye = SelectionSays::Goodbye;
// The confirmation of the course chosen with Command1(index).
inline QString confirmation(int index)
{
    return QString::fromUtf8(Courses[index].caption) + SelectionSays::ChoiceEnding;
}

// The toggles of the mouth patch while the mascot talks, starting from `visible`.
std::vector<Step> blink(qint64 from, bool visible);
// The Enabled property of every course button, in the order of the courses.
QStringList courseButtonsEnabled();
// Every course button disabled at once, in the order of the courses.
std::vector<Step> buttonsDisabled(qint64 at);

} // namespace fuwapomu::test
