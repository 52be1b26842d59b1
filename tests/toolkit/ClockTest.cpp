// The program's clock: the virtual one delivers scheduled input inside the
// program's event processing, both clocks wait without spinning, and the
// real one keeps an animation's steps to their times.

#include "support/Harness.h"
#include "toolkit/Runtime.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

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
using Ms = std::chrono::duration<double, std::milli>;

Ms since(std::chrono::steady_clock::time_point from) { return std::chrono::steady_clock::now() - from; }

// Work between two sleeps that takes this long: painting on a busy computer.
void work(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
} // namespace

// The steps of an animation come at the times its sleeps add up to: work
// between two sleeps is taken from the next sleep, which never ends before
// the step is due. After a step that painted something the sleep keeps at
// least half of what it asks, so the picture is seen; after one that painted
// nothing (one beat of a longer pause) it keeps only what the schedule asks.
TEST(RealClock, AnimationSleepsKeepToTheirScheduleWithoutHurryingAPicture)
{
    QWidget window;
    window.resize(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    enum Paint { Painted, Asked, Nothing };
    for (const Paint paint : {Painted, Asked, Nothing}) {
        SCOPED_TRACE(paint == Painted ? "a picture painted" : paint == Asked ? "a picture asked for" : "nothing painted");
        RealClock clock;
        const auto start = std::chrono::steady_clock::now();
        clock.sleep(1000);
        if (paint == Painted)
            window.repaint();
        else if (paint == Asked)
            window.update(); // painted when the sleep makes sure the screen has it
        work(900);
        const auto sleeping = std::chrono::steady_clock::now();
        clock.sleep(1000);
        EXPECT_GE(since(start).count(), 2000) << "a step never comes before its time";
        // Due 100 ms after it began; a plain sleep takes all 1000 ms. The
        // margins are for a busy computer, which may wake the program late.
        if (paint != Nothing) {
            EXPECT_GE(since(sleeping).count(), 500) << "a sleep after a picture keeps half of what it asks";
            EXPECT_LT(since(sleeping).count(), 1000) << "the work is taken from the sleep";
        } else {
            EXPECT_LT(since(sleeping).count(), 500) << "with nothing to show the run catches up";
        }
    }
}

// After a wait for input, once a window is shown, and after a stall the run
// starts afresh: what was owed is forgotten and the next sleep is whole.
TEST(RealClock, ARunStartsAfreshAfterInputAShownWindowOrAStall)
{
    const std::vector<std::pair<const char*, std::function<void(RealClock&)>>> afresh{
        {"input awaited", [](RealClock& c) { c.waitUntil([] { return true; }); }},
        {"a window shown", [](RealClock& c) { c.waitUntilExposed(nullptr); }},
        {"a stall", [](RealClock&) { work(1200); }},
    };
    for (const auto& [what, happen] : afresh) {
        RealClock clock;
        clock.sleep(100);
        work(300);
        happen(clock);
        const auto sleeping = std::chrono::steady_clock::now();
        clock.sleep(300);
        EXPECT_GE(since(sleeping).count(), 300) << what;
    }
}
