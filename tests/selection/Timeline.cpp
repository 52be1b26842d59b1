/*
 * Builds the expected steps the selection-window timeline tests compare against: the mascot's
 * mouth toggles, and the Enabled property of each of the CourseCount buttons, named
 * Command1(index).
 */
#include "Timeline.h"

#include "support/ExpectedTimelines.h"

namespace fuwapomu::test {

std::vector<Step> blink(qint64 from, bool visible)
{
    std::vector<Step> steps;
    for (int i = 0; i < expected::GreetingMouthChanges; ++i) {
        // The state flips before each push, so the first step at `from` already shows the opposite
        // of `visible`; eight changes end back where it began.
        visible = !visible;
        steps.push_back({from + expected::MouthChangeMs * i, "Picture1.Visible", visible ? "true" : "false"});
    }
    return steps;
}

QStringList courseButtonsEnabled()
{
    QStringList properties;
    for (qsizetype index = 0; index < CourseCount; ++index)
        properties << QStringLiteral("Command1(%1).Enabled").arg(index);
    return properties;
}

std::vector<Step> buttonsDisabled(qint64 at)
{
    std::vector<Step> steps;
    for (qsizetype index = 0; index < CourseCount; ++index)
        steps.push_back({at, QStringLiteral("Command1(%1).Enabled").arg(index), "false"});
    return steps;
}

} // namespace fuwapomu::test
