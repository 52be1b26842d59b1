#pragma once
// Runs the drill window in virtual time with problems the test chooses, and
// reads back what the window showed and when.

#include "app/FuwaPomu.h"
#include "drill/DrillLoop.h"
#include "drill/MainGamen.h"
#include "drill/Problem.h"
#include "support/Fakes.h"
#include "support/Harness.h"
#include "support/Steps.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

// Texts in failure messages as the child would read them.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    for (const QString& line : list)
        *os << "\n  " << line.toStdString();
}

namespace fuwapomu::test {

// The r values of a problem, two per attempt: dividend, divisor.
// Course 1: 28 ÷ 7. Course 2: 58 ÷ 9, then 27 ÷ 5. Course 3: 377 ÷ 6.
using Draws = std::vector<double>;
inline const Draws TwentyEightBySeven = {0.34, 0.72};
inline const Draws FiftyEightByNine = {0.55, 0.9};
inline const Draws TwentySevenByFive = {0.2, 0.5};
inline const Draws ThreeSeventySevenBySix = {0.75, 0.5};

class DrillTest : public ::testing::Test {
protected:
    void TearDown() override { unloadAll({&window}); }

    // Shows the drill window for the course with the chosen problems, as Main does.
    void prepare(qint16 course, std::initializer_list<Draws> problems)
    {
        for (const auto& problem : problems)
            random.add(problem);
        CourseNo = course;
        ShowDrillScreen();
        KeepPlaying = True;
    }

    // Runs the drill until it waits for input the test no longer gives; the
    // time of that wait, or nothing when the drill returned.
    std::optional<qint64> runDrill()
    {
        try {
            RunDrill();
        } catch (const ProgramIdle& idle) {
            return idle.at;
        }
        return std::nullopt;
    }

    QStringList said() const
    {
        QStringList sentences;
        for (const TraceEntry& e : entriesOf(time.trace, QStringLiteral("PiPiSerif"), QStringLiteral("Caption")))
            sentences << e.value;
        return sentences;
    }

    VirtualTime time;
    ScriptedRandom random;
    MainGamen& window = MainGamen::instance();
};

} // namespace fuwapomu::test
