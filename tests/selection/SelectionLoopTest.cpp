// The whole program in virtual time, from the demo through the course
// selection to the drill and back, and the goodbye that ends the program when
// the child closes the selection window.

#include "Timeline.h"

#include "app/FuwaPomu.h"
#include "demo/Demoform.h"
#include "drill/DrillLoop.h"
#include "drill/MainGamen.h"
#include "drill/Problem.h"
#include "drill/Random.h"
#include "selection/SentakuGamen.h"
#include "support/Cases.h"
#include "support/ExpectedTimelines.h"
#include "support/Fakes.h"
#include "support/Harness.h"
#include "support/Screen.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// The three Loaded properties whose changes give the order in which the windows come and go.
const QStringList Windows = {"Demoform.Loaded", "SentakuGamen.Loaded", "MainGamen.Loaded"};
// Everything the child sees of the selection window; the death test's end report prints these
// steps.
const QStringList Selection = QStringList{"Label1.Caption", "Picture1.Visible"} + courseButtonsEnabled()
    + QStringList{"SentakuGamen.Loaded", "MainGamen.Loaded"};

// The next n values the random source would give if nothing reseeded it. The
// generator's state cannot be copied from outside, but a child process is an
// exact copy of it: the child draws them and hands them over.
std::vector<double> unreseededContinuation(int n)
{
    int fds[2];
    // If no pipe can be made the result is empty, and the size assertion in the test fails instead
    // of the test hanging.
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    // The child draws from its own copy of the generator, so the parent's sequence is not
    // advanced; _exit leaves without running the copied process's exit handlers.
    if (child == 0) {
        close(fds[0]);
        for (int i = 0; i < n; ++i) {
            const double r = NextRandom();
            // A short write ends the child with code 1; the parent then simply receives fewer
            // values.
            if (write(fds[1], &r, sizeof r) != sizeof r)
                _exit(1);
        }
        _exit(0);
    }
    // Closing the parent's write end lets read return 0 once the child exits, so the loop below
    // cannot block forever.
    close(fds[1]);
    std::vector<double> values(static_cast<size_t>(n));
    size_t got = 0;
    const size_t wanted = values.size() * sizeof(double);
    auto* bytes = reinterpret_cast<char*>(values.data());
    // A read may deliver only part of the bytes, so it is repeated until n doubles have arrived or
    // the pipe ends.
    while (got < wanted) {
        const ssize_t r = read(fds[0], bytes + got, wanted - got);
        if (r <= 0)
            break;
        got += size_t(r);
    }
    close(fds[0]);
    waitpid(child, nullptr, 0);
    // Keeps only whole doubles: 20 bytes received would leave two values.
    values.resize(got / sizeof(double));
    return values;
}

// True when run appears as one unbroken stretch of values.
bool containsRun(const std::vector<double>& values, const std::vector<double>& run)
{
    return std::search(values.begin(), values.end(), run.begin(), run.end()) != values.end();
}

// Unlike unreseededContinuation, this advances the random source of the running program.
std::vector<double> draw(int n)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(NextRandom());
    return values;
}

// These globals outlive each test; clearing them in SetUp and TearDown keeps one test's course or
// button from reaching the next.
void resetSharedState()
{
    CourseNo = 0;
    ButtonCode = 0;
    ProblemDone = 0;
    KeepPlaying = 0;
}

class ProgramLoop : public ::testing::Test {
protected:
    void SetUp() override { resetSharedState(); }
    void TearDown() override
    {
        unloadAll({&selection, &drill, &Demoform::instance()});
        resetSharedState();
    }

    // When the selection window is shown for the n-th time, runs action with the time it was loaded.
    void onSelection(int n, std::function<void(qint64)> action)
    {
        // Counting loads in the trace makes the action fire for the n-th showing only, and it is
        // given that showing's load time, not the moment the condition was noticed.
        when(
            t, [this, n] { return selection.isLoaded() && timesLoaded(t.trace, "SentakuGamen") == n; },
            [this, n, action](qint64) { action(loadedAt(t.trace, "SentakuGamen", n)); });
    }
    void onDrill(int n, std::function<void(qint64)> action)
    {
        when(
            t, [this, n] { return drill.isLoaded() && timesLoaded(t.trace, "MainGamen") == n; },
            [this, n, action](qint64) { action(loadedAt(t.trace, "MainGamen", n)); });
    }
    // Main never returns: it runs until it waits for input the test no longer gives.
    void runMain() { EXPECT_THROW(Main(), ProgramIdle); }

    VirtualTime t;
    RecordingSound sound;
    SentakuGamen& selection = SentakuGamen::instance();
    MainGamen& drill = MainGamen::instance();
};

// Chooses course 2 on the first selection, ends the drill with its end button, then on the second
// selection records what is shown and the random values around the choice of course 3.
TEST_F(ProgramLoop, EndButtonBringsTheSelectionBackAfreshWithTheGreetingAndReseedsBeforeTheNextDrill)
{
    // Stays -1 if the selection never appears, which the assertion after runMain reports.
    qint64 s1 = -1;
    onSelection(1, [&](qint64 s) {
        s1 = s;
        // Command1(1) is the second button, so the first drill must run course 2.
        t.at(s + 1000, [&] { click(selection.Command1(1)); });
    });
    onDrill(1, [&](qint64 d) {
        probe("CourseNo", QString::number(CourseNo));
        // The mascot has asked for the first answer (700 ms of talk) and waits.
        t.at(d + 1000, [&] { click(drill.Command3); });
    });
    std::vector<double> continuation, beforeReseed, afterReseed;
    onSelection(2, [&](qint64 s) {
        t.at(s + 100, [&] {
            probe("CourseNo", QString::number(CourseNo));
            for (int i = 0; i < 3; ++i)
                probe(QStringLiteral("Command1(%1) enabled").arg(i),
                    selection.Command1(i).widget()->isEnabled() ? "true" : "false");
        });
        for (qint64 at : {1000, 1999, 2801})
            t.at(s + at, [] { probe("CourseNo", QString::number(CourseNo)); });
        // Taken before any reseed could happen: the next 1000 values of the source as it stands.
        t.at(s + 1900, [&] { continuation = unreseededContinuation(1000); });
        // Drawn after the continuation was taken, so without a reseed these must be its first
        // three values.
        t.at(s + 1950, [&] { beforeReseed = draw(3); });
        // Command1(2) chooses course 3; the reseed must fall between this click and the drill's
        // load.
        t.at(s + 2000, [&] { click(selection.Command1(2)); });
    });
    // The first three values the second drill's source would give.
    onDrill(2, [&](qint64) { afterReseed = draw(3); });
    runMain();

    ASSERT_GE(s1, 0) << "the selection window never came";
    EXPECT_EQ(s1, expected::DemoEndMs) << "the selection comes right after the demo";
    // The choice closes the window 2300 ms after the click; the end button,
    // clicked once the first question's talk is over, takes 700 ms of talk.
    const qint64 d1 = 3300, e = d1 + 1000, s2 = e + 700, d2 = s2 + 2000 + 2300;
    // Relative to s1: d1 is the click at 1000 plus 2300 to close, 3300; the end click comes at e =
    // 4300 and talks 700, so the selection returns at s2 = 5000; the second click at s2 + 2000
    // plus 2300 gives d2 = 9300. The bound s1 + d2 + 1 takes in the step at s1 + d2.
    EXPECT_EQ(stepsOf(t.trace, Home, Windows, 0, s1 + d2 + 1),
        (std::vector<Step>{{0, "Demoform.Loaded", "true"}, {s1, "Demoform.Loaded", "false"},
            {s1, "SentakuGamen.Loaded", "true"}, {s1 + d1, "SentakuGamen.Loaded", "false"},
            {s1 + d1, "MainGamen.Loaded", "true"}, {s1 + s2, "MainGamen.Loaded", "false"},
            {s1 + s2, "SentakuGamen.Loaded", "true"}, {s1 + d2, "SentakuGamen.Loaded", "false"},
            {s1 + d2, "MainGamen.Loaded", "true"}}));
    EXPECT_TRUE(drill.isLoaded() && timesLoaded(t.trace, "SentakuGamen") == 2)
        << "the second drill waits for the child: the end command of the first one is gone";
    // Times are relative to s1 + e, so the ending line appears at the very moment of the end
    // click.
    const std::vector<Step> said = stepsOf(t.trace, Home, {"MainGamen.PiPiSerif.Caption"}, s1 + e);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), (Step{0, "MainGamen.PiPiSerif.Caption", DrillSays::Ending}));

    const qint64 back = loadedAt(t.trace, "SentakuGamen", 2);
    ASSERT_GE(back, 0) << "the selection did not come back";
    const QStringList again = {"Label1.Caption", "Picture1.Visible", "probe.CourseNo", "probe.Command1(0) enabled",
        "probe.Command1(1) enabled", "probe.Command1(2) enabled"};
    // The greeting as it shows on the second selection, the same as on the first.
    const std::vector<Step> greeting = std::vector<Step>{{0, "Label1.Caption", Greeting}} + blink(0, false);
    // In the trace the probes at 100 fall before the greeting's own step at 100, so they sit after
    // its first two steps; CourseNo is still 0 at 1999 and becomes 3 only once the confirmation's
    // 800 ms of talk, begun at 2000, is over.
    const std::vector<Step> expected = std::vector<Step>(greeting.begin(), greeting.begin() + 2)
        + std::vector<Step>{{100, "probe.CourseNo", "0"}, {100, "probe.Command1(0) enabled", "true"},
            {100, "probe.Command1(1) enabled", "true"}, {100, "probe.Command1(2) enabled", "true"}}
        + std::vector<Step>(greeting.begin() + 2, greeting.end())
        + std::vector<Step>{{1000, "probe.CourseNo", "0"}, {1999, "probe.CourseNo", "0"},
            {2000, "Label1.Caption", confirmation(2)}}
        + blink(2000, false) + std::vector<Step>{{2850, "probe.CourseNo", "3"}};
    // Ends when the second selection closes, at s1 + d2.
    EXPECT_EQ(stepsOf(t.trace, Home, again, back, s1 + d2), expected);

    // The selection's probes come after the first drill's, so the earliest CourseNo probe is the
    // one made when the first drill loaded.
    const auto drillCourses = entriesOf(t.trace, "", "CourseNo");
    ASSERT_FALSE(drillCourses.empty());
    EXPECT_EQ(drillCourses.front().value, "2") << "the first drill runs the course chosen first";

    // All 1000 values came through the pipe.
    ASSERT_EQ(continuation.size(), 1000u);
    EXPECT_EQ(beforeReseed, std::vector<double>(continuation.begin(), continuation.begin() + 3))
        << "without a reseed the source goes on where it was";
    ASSERT_EQ(afterReseed.size(), 3u);
    // Three values after the reseed are expected not to occur as a run anywhere in the old
    // sequence's next 1000.
    EXPECT_FALSE(containsRun(continuation, afterReseed)) << "the source was reseeded before the second drill";
}

TEST_F(ProgramLoop, ChoiceDuringTheGreetingGoesStraightToTheDrillAndLeavesNothingOnScreen)
{
    std::vector<int> onScreen;
    onSelection(1, [&](qint64 s) {
        // The click at 250 is handled at 300, inside the greeting.
        t.at(s + 250, [&] { click(selection.Command1(0)); });
        // Both moments fall between the selection's unload at 2600 and the drill's load at 3100.
        for (qint64 at : {2650, 3050})
            t.at(s + at, [&] { onScreen.push_back(windowsOnScreen()); });
    });
    onDrill(1, [&](qint64) { probe("CourseNo", QString::number(CourseNo)); });
    runMain();

    const qint64 s = loadedAt(t.trace, "SentakuGamen", 1);
    ASSERT_GE(s, 0);
    // Unloaded 2300 ms after the click at 300; the greeting's last 500 ms of blinking follow unseen.
    EXPECT_EQ(stepsOf(t.trace, Home, Windows, s),
        (std::vector<Step>{{0, "Demoform.Loaded", "false"}, {0, "SentakuGamen.Loaded", "true"},
            {2600, "SentakuGamen.Loaded", "false"}, {3100, "MainGamen.Loaded", "true"}}));
    EXPECT_EQ(onScreen, (std::vector<int>{0, 0}));
    // The drill's probe records the course the first button gave.
    EXPECT_EQ(valueAt(t.trace, "", "CourseNo", t.now()), "1");
    // The greeting is not put back after the choice: the last caption is the confirmation.
    EXPECT_EQ(stepsOf(t.trace, Home, {"Label1.Caption"}).back().value, confirmation(0));
    EXPECT_TRUE(drill.widget() && drill.widget()->isVisible());
    EXPECT_EQ(windowsOnScreen(), 1) << "only the drill";
}

// Negative so that neither can be taken for a course button index.
constexpr int CloseBoxInput = -1;
constexpr int OtherProgramInput = -2;

// One way the child or another program closes the selection window, and what must follow.
struct CloseCase {
    const char* name;
    // Time after the selection shows; a course button, or CloseBoxInput, or OtherProgramInput.
    std::vector<std::pair<qint64, int>> input;
    // The selection window's timeline from its showing, as endReport prints it.
    std::vector<Step> expected;
    // Milliseconds from the selection's showing to the end of the program.
    qint64 end;
    // CourseNo when the program ends; a course chosen before the close stays recorded though none
    // starts.
    qint16 courseNo;
};

// The greeting's steps before until, for cases where a close cuts it short.
std::vector<Step> greetingUntil(qint64 until)
{
    std::vector<Step> steps{{0, "SentakuGamen.Loaded", "true"}, {0, "Label1.Caption", Greeting}};
    for (const Step& s : blink(0, false))
        if (s.time < until)
            steps.push_back(s);
    return steps;
}

// In each case the goodbye talks for 800 ms and the program ends 500 ms after that: a close at
// 1000 ends at 2300, one at 2100 at 3400, one handled at 300 at 1600.
const CloseCase CloseCases[] = {
    {"DuringTheGreeting", {{250, CloseBoxInput}},
        greetingUntil(300) + buttonsDisabled(300) + std::vector<Step>{{300, "Label1.Caption", Goodbye}}
            + blink(300, true) + std::vector<Step>{{1100, "Picture1.Visible", "false"}},
        1600, 0},
    {"WhileWaiting", {{1000, CloseBoxInput}},
        greetingUntil(800) + buttonsDisabled(1000) + std::vector<Step>{{1000, "Label1.Caption", Goodbye}}
            + blink(1000, false),
        2300, 0},
    {"ByAnotherProgram", {{1000, OtherProgramInput}},
        greetingUntil(800) + buttonsDisabled(1000) + std::vector<Step>{{1000, "Label1.Caption", Goodbye}}
            + blink(1000, false),
        2300, 0},
    {"DuringTheConfirmation", {{1000, 1}, {2100, CloseBoxInput}},
        greetingUntil(800) + buttonsDisabled(1000) + std::vector<Step>{{1000, "Label1.Caption", confirmation(1)}}
            + blink(1000, false) + std::vector<Step>{{2100, "Label1.Caption", Goodbye}} + blink(2100, false),
        3400, 2},
    // A second request (a close key held down) changes nothing: one goodbye, then the end.
    {"AgainDuringTheGoodbye", {{1000, CloseBoxInput}, {1300, CloseBoxInput}, {1700, OtherProgramInput}},
        greetingUntil(800) + buttonsDisabled(1000) + std::vector<Step>{{1000, "Label1.Caption", Goodbye}}
            + blink(1000, false),
        2300, 0},
};

// Lets googletest print a case by its name instead of its bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// Text matched literally by a death test's regular expression.
std::string literalRegex(const QString& text)
{
    // Puts a backslash before each regular expression metacharacter, so "1.5(x)" becomes
    // "1\.5\(x\)" and matches only itself.
    std::string out;
    for (char c : text.toStdString()) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// The same format serves for the expectation and for the child's report, so the death test
// compares timelines by comparing text.
QString endReport(const std::vector<Step>& steps, qint64 end, qint16 courseNo)
{
    return QStringLiteral("selection timeline:\n") + describe(steps)
        + QStringLiteral("%1 End, CourseNo %2\n").arg(end).arg(courseNo);
}

class ClosedFromOutside : public ::testing::TestWithParam<CloseCase> { };

// The program ends inside the test: the end hook prints what the child saw
// from the moment the selection window appeared, and when the program ended.
TEST_P(ClosedFromOutside, SaysGoodbyeThenEndsTheProgramWithoutStartingACourse)
{
    // Main runs in the death test's child process, which must exit with code 0 and print exactly
    // the expected report on stderr.
    const CloseCase& c = GetParam();
    const QString expected = endReport(c.expected, c.end, c.courseNo);
    EXPECT_EXIT(
        {
            resetSharedState();
            VirtualTime t;
            RecordingSound sound;
            SentakuGamen& selection = SentakuGamen::instance();
            const std::function<void()> report = [&t] {
                // Called when the program ends; it measures the end from the selection's first
                // showing.
                const qint64 s = loadedAt(t.trace, "SentakuGamen", 1);
                std::fprintf(
                    stderr, "%s", qPrintable(endReport(stepsOf(t.trace, Home, Selection, s), t.now() - s, CourseNo)));
            };
            StandIn<const std::function<void()>> atEnd(seams::atEnd, &report);
            when(
                t, [&] { return selection.isLoaded(); },
                [&](qint64) {
                    // Inputs are placed relative to the moment the selection window loaded.
                    const qint64 s = loadedAt(t.trace, "SentakuGamen", 1);
                    for (const auto& [at, course] : c.input)
                        t.at(s + at, [&selection, course] {
                            // Clicks the close box, closes the widget directly as another program
                            // would, or clicks a course button.
                            if (course == CloseBoxInput)
                                closeBox(selection);
                            else if (course == OtherProgramInput)
                                selection.widget()->close();
                            else
                                click(selection.Command1(course));
                        });
                });
            Main();
        },
        ::testing::ExitedWithCode(0), literalRegex(expected));
}

// CaseName() names each instance after its case.
INSTANTIATE_TEST_SUITE_P(SelectionWindow, ClosedFromOutside, ::testing::ValuesIn(CloseCases), CaseName());

} // namespace
