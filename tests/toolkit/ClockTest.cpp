// The program's clock: the virtual one delivers scheduled input inside the
// program's event processing, and both clocks wait without spinning.

#include "support/Harness.h"
#include "toolkit/Runtime.h"

#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace fuwapomu;
using namespace fuwapomu::test;

TEST(VirtualClock, InputScheduledDuringASleepArrivesAtTheNextEventProcessing)
{
    VirtualTime time;
    std::vector<qint64> seen;
    time.at(30, [&] { seen.push_back(time.now()); });
    DoEvents();
    Sleep(100);
    EXPECT_TRUE(seen.empty()) << "nothing is processed during a sleep";
    DoEvents();
    EXPECT_EQ(seen, std::vector<qint64>{100});
}

TEST(VirtualClock, WaitJumpsToTheNextInputAndStopsWhenDone)
{
    VirtualTime time;
    int flag = 0;
    time.at(400, [&] { flag = 1; });
    time.at(900, [&] { flag = 2; });
    WaitUntil([&] { return flag != 0; });
    EXPECT_EQ(time.now(), 400);
    EXPECT_EQ(flag, 1);
    flag = 0;
    WaitUntil([&] { return flag != 0; });
    EXPECT_EQ(time.now(), 900);
    flag = 0;
    EXPECT_THROW(WaitUntil([&] { return flag != 0; }), ProgramIdle) << "a wait with nothing to come is reported";
}

TEST(RealClock, WaitReturnsWhenAnEventHandlerSetsTheFlag)
{
    int flag = 0;
    QTimer::singleShot(20, [&] { flag = 7; });
    WaitUntil([&] { return flag != 0; });
    EXPECT_EQ(flag, 7);
}

namespace {
double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}
} // namespace

// Work between two sleeps that overran (as on a busy computer) is paid back
// from the next sleep, never more than half of it; after a wait for input,
// or once a window is shown, sleeps count afresh.
TEST(RealClock, AnimationSleepsKeepToTheirScheduleWithoutHurryingAStep)
{
    using namespace std::chrono;
    RealClock clock;
    const steady_clock::time_point start = steady_clock::now();
    clock.sleep(200);
    std::this_thread::sleep_for(milliseconds(150)); // late by 150 ms
    steady_clock::time_point sleeping = steady_clock::now();
    clock.sleep(200);
    EXPECT_GE(msSince(start), 400) << "never ahead of the schedule";
    EXPECT_LT(msSince(start), 520) << "the lateness is paid back (550 ms without)";
    EXPECT_GE(msSince(sleeping), 100) << "a sleep keeps at least half its length";

    clock.waitUntil([] { return true; });
    sleeping = steady_clock::now();
    clock.sleep(100);
    EXPECT_GE(msSince(sleeping), 100) << "after a wait for input, nothing is owed";
}
