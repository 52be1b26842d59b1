// The program's clock: the virtual one delivers scheduled input inside the
// program's event processing, and both clocks wait without spinning.

#include "support/Harness.h"
#include "toolkit/Runtime.h"

#include <QTimer>
#include <gtest/gtest.h>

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
