// The drill as the child lives it, in virtual time: what the window shows at
// each step and when, which commands count, what odd entries do, and how the
// close box ends the program.

#include "drill/DrillDriver.h"
#include "support/Cases.h"
#include "support/ExpectedTimelines.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <tuple>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

namespace Says = DrillSays;

// Name of the drill form, given to stepOf and stepsOf with each trace entry so steps are read for
// this window.
const QString Home = QStringLiteral("MainGamen");

// Everything the program changed on the drill window's controls.
std::vector<Step> controlChanges(const ScreenTrace& trace)
{
    std::vector<Step> steps;
    // Entries with an empty control name are changes on the form itself, such as the window
    // turning visible. They are left out so that only control changes are compared, in the order
    // they were recorded.
    for (const TraceEntry& e : trace.entries)
        if (!e.control.isEmpty())
            steps.push_back(stepOf(e, Home));
    return steps;
}

// The seven frames of a talk (2 and 3) or of a hint (0 and 1), 100 ms apart.
void mascot(std::vector<Step>& changes, qint64 from, int closedFrame, int openFrame)
{
    // Even steps show closedFrame and odd steps show openFrame. A talk from 1000 therefore gives
    // frame 2 at 1000, 3 at 1100, 2 at 1200, and so on until frame 2 again at 1600.
    for (int step = 0; step < expected::DrillTalkSteps; ++step)
        changes.push_back({from + expected::TalkStepMs * step, "Image1.Picture",
            QStringLiteral("MainGamen.Image2(%1)").arg(step % 2 == 0 ? closedFrame : openFrame)});
}
void talk(std::vector<Step>& changes, qint64 from) { mascot(changes, from, 2, 3); }
void point(std::vector<Step>& changes, qint64 from) { mascot(changes, from, 0, 1); }

// The order matches the order in which the program records a new question: both numbers, focus to
// the quotient box, the sentence, then the talk frames. controlChanges is compared in order, so
// this order matters.
void ask(std::vector<Step>& changes, qint64 at, const char* dividend, const char* divisor)
{
    changes.push_back({at, "kazu(0).Caption", dividend});
    changes.push_back({at, "kazu(1).Caption", divisor});
    changes.push_back({at, "syou(0).Focus", "true"});
    changes.push_back({at, "PiPiSerif.Caption", Says::Asking});
    talk(changes, at);
}

TEST_F(DrillTest, CourseTwoProblemRunsWrongHintRightOnTheTimeline)
{
    // Course 2 uses both problems: 58 ÷ 9 first, then 27 ÷ 5 once it is answered right.
    prepare(2, {FiftyEightByNine, TwentySevenByFive});
    QWidget* focusAfterWrong = nullptr;
    time.at(800, [&] { typeText(window.syou(0), "6"); });
    time.at(900, [&] { typeText(window.syou(1), "3"); });
    time.at(1000, [&] { click(window.Command1); });
    // Read at 1960. By then the wrong talk (1000 to 1700) and its 250 ms pause have ended at 1950,
    // and the hint click has not yet come.
    time.at(1960, [&] { focusAfterWrong = window.widget()->focusWidget(); });
    time.at(2000, [&] { click(window.Command2); });
    time.at(2800, [&] {
        pressKey(window.syou(1).widget(), Qt::Key_Backspace);
        typeText(window.syou(1), "4");
    });
    time.at(2900, [&] { pressKey(window.syou(1).widget(), Qt::Key_Return); });

    // The time at which the drill waits once the scripted steps run out.
    const std::optional<qint64> idle = runDrill();

    std::vector<Step> expected;
    ask(expected, 0, "58", "9");
    expected.push_back({800, "syou(0).Text", "6"});
    expected.push_back({900, "syou(1).Text", "3"});
    // Wrong: 700 ms of talk, then 250 ms of pause; the boxes keep 6 and 3.
    expected.push_back({1000, "PiPiSerif.Caption", Says::Wrong});
    talk(expected, 1000);
    // The hint sentence, the hint text and its visibility arrive together at the click. The
    // pointer frames then run 2000 to 2600, and the focus returns to the quotient box at 2700.
    expected.push_back({2000, "PiPiSerif.Caption", Says::Hint});
    expected.push_back({2000, "PiPihint.Caption",
        QStringLiteral("九九9のだんの中で、58をこえない、一番大きな数は何かな？\r\n"
                       "その数を、58から引いた数が、あまりだよ。")});
    expected.push_back({2000, "PiPihint.Visible", "true"});
    point(expected, 2000);
    expected.push_back({2700, "syou(0).Focus", "true"});
    // Backspace empties the remainder box before the 4 is typed, so two text changes share the
    // time 2800.
    expected.push_back({2800, "syou(1).Text", ""});
    expected.push_back({2800, "syou(1).Text", "4"});
    // Right: the Enter key never reaches the box. Both rings blink shown,
    // hidden, shown, hidden, shown; the pointer pose stays until the praise.
    for (int step = 0; step < 5; ++step) {
        const char* shown = step % 2 == 0 ? "true" : "false";
        expected.push_back({2900 + 100 * step, "Shape2(0).Visible", shown});
        expected.push_back({2900 + 100 * step, "Shape2(1).Visible", shown});
    }
    expected.push_back({3400, "PiPiSerif.Caption", Says::Right});
    talk(expected, 3400);
    // The praise talk runs 3400 to 4000. At 4100 the rings and the hint go. After a 500 ms pause
    // the boxes are cleared and 27 ÷ 5 is asked at 4600, and that talk ends by 5300.
    expected.push_back({4100, "Shape2(0).Visible", "false"});
    expected.push_back({4100, "Shape2(1).Visible", "false"});
    expected.push_back({4100, "PiPihint.Visible", "false"});
    expected.push_back({4600, "syou(0).Text", ""});
    expected.push_back({4600, "syou(1).Text", ""});
    ask(expected, 4600, "27", "5");

    EXPECT_EQ(controlChanges(time.trace), expected);
    EXPECT_EQ(idle, 5300) << "the drill waits for the answer to 27 ÷ 5";
    EXPECT_EQ(focusAfterWrong, window.Command1.widget()) << "a wrong answer leaves the focus where the click put it";
}

TEST_F(DrillTest, CourseOneHasNoRemainderColumnAndARightQuotientAloneIsRight)
{
    // The same draws twice, so the second question is 28 ÷ 7 again.
    prepare(1, {TwentyEightBySeven, TwentyEightBySeven});
    const std::vector<TraceEntry>& trace = time.trace.entries;
    // The first trace entry with no control that turns Visible true is the window itself
    // appearing. Only hides recorded before it count as the layout at load.
    const auto shown = std::find_if(trace.begin(), trace.end(),
        [](const TraceEntry& e) { return e.control.isEmpty() && e.property == "Visible" && e.value == "true"; });
    ASSERT_NE(shown, trace.end());
    QStringList hiddenBeforeShowing;
    for (auto it = trace.begin(); it != shown; ++it)
        if (it->property == "Visible" && it->value == "false")
            hiddenBeforeShowing << it->control;
    EXPECT_EQ(hiddenBeforeShowing, (QStringList{"Label3", "syou(1)"}));

    // Activation gives the window keyboard focus, so the Tab press below moves between its
    // controls.
    ASSERT_TRUE(activate(window.widget()));
    QWidget* afterTab = nullptr;
    // Whatever the hidden remainder box holds, it is never read.
    time.at(800, [&] { window.syou(1).setText("3"); });
    time.at(900, [&] {
        pressKey(window.syou(0).widget(), Qt::Key_Tab);
        afterTab = window.widget()->focusWidget();
    });
    time.at(1000, [&] {
        typeText(window.syou(0), "4");
        pressKey(window.syou(0).widget(), Qt::Key_Return);
    });
    time.at(3500, [&] { click(window.Command3); });
    EXPECT_EQ(runDrill(), std::nullopt) << "the end command finishes the drill";

    EXPECT_EQ(afterTab, window.Command1.widget()) << "Tab goes from the quotient box straight to the answer button";
    EXPECT_EQ(said(), (QStringList{Says::Asking, Says::Right, Says::Asking, Says::Ending}));
    // The answer is right at 1000. There are five blink steps from 1000 to 1400, the praise starts
    // at 1500, and the ring hides at 2200 when the praise talk ends.
    EXPECT_EQ(stepsOf(time.trace, Home, {"Shape2(0).Visible"}),
        (std::vector<Step>{{1000, "Shape2(0).Visible", "true"}, {1100, "Shape2(0).Visible", "false"},
            {1200, "Shape2(0).Visible", "true"}, {1300, "Shape2(0).Visible", "false"},
            {1400, "Shape2(0).Visible", "true"}, {2200, "Shape2(0).Visible", "false"}}));
    EXPECT_EQ(stepsOf(time.trace, Home, {"Shape2(1).Visible"}), std::vector<Step>{})
        << "the ring round the missing remainder box never shows";
}

// A moment at which the program is busy (talking, blinking, pausing), how to
// get there, and what the drill shows when no stray command counts.
struct BusyMoment {
    const char* name;
    std::function<void(VirtualTime&, MainGamen&)> leadUp;
    // Time of the stray command, inside the busy stretch that leadUp causes.
    qint64 strayAt;
    // When the drill next waits if the stray is ignored. For example, a right answer at 800 blinks
    // to 1200, praises from 1300 to 2000, pauses to 2500, and asks 27 ÷ 5 until 3200.
    qint64 waitsAgainAt;
    // Every sentence said in the run; a stray that counted would add or change one.
    QStringList sentences;
};

// A quotient of 1 with an empty remainder is wrong for 58 ÷ 9. The wrong talk runs 800 to 1500 and
// its pause to 1750.
void answerWrong(VirtualTime& time, MainGamen& window)
{
    time.at(800, [&window] {
        typeText(window.syou(0), "1");
        click(window.Command1);
    });
}

// 6 and 4 are the quotient and remainder of 58 ÷ 9.
void answerRight(VirtualTime& time, MainGamen& window)
{
    time.at(800, [&window] {
        typeText(window.syou(0), "6");
        typeText(window.syou(1), "4");
        click(window.Command1);
    });
}

void askHint(VirtualTime& time, MainGamen& window)
{
    time.at(800, [&window] { click(window.Command2); });
}

// With no lead-up, the stray lands in the first question's talk, from 0 to 700.
void nothing(VirtualTime&, MainGamen&) { }

// Each strayAt lies inside its stretch: 1100 in the wrong talk, 1600 in the 250 ms pause, 1100 in
// the hint frames, 1000 in the blinks from 800 to 1200, 1600 in the praise from 1300 to 2000, and
// 2200 in the pause up to 2500.
const BusyMoment busyMoments[] = {
    {"FirstQuestion", nothing, 300, 700, {Says::Asking}},
    {"WrongTalk", answerWrong, 1100, 1750, {Says::Asking, Says::Wrong}},
    {"PauseAfterWrong", answerWrong, 1600, 1750, {Says::Asking, Says::Wrong}},
    {"HintAnimation", askHint, 1100, 1500, {Says::Asking, Says::Hint}},
    {"Blinking", answerRight, 1000, 3200, {Says::Asking, Says::Right, Says::Asking}},
    {"Praise", answerRight, 1600, 3200, {Says::Asking, Says::Right, Says::Asking}},
    {"PauseAfterRight", answerRight, 2200, 3200, {Says::Asking, Says::Right, Says::Asking}},
};

struct StrayCommand {
    const char* name;
    void (*give)(MainGamen&);
};

// Enter in the quotient box answers as the Answer button does, as the course 1 test shows, so it
// is one more command that must be dropped.
const StrayCommand strayCommands[] = {
    {"Answer", [](MainGamen& w) { click(w.Command1); }},
    {"Hint", [](MainGamen& w) { click(w.Command2); }},
    {"End", [](MainGamen& w) { click(w.Command3); }},
    {"EnterInTheQuotientBox", [](MainGamen& w) { pressKey(w.syou(0).widget(), Qt::Key_Return); }},
};

class DroppedCommand : public DrillTest, public ::testing::WithParamInterface<std::tuple<int, int>> { };

TEST_P(DroppedCommand, HasNoEffect)
{
    // The first tuple element indexes busyMoments and the second indexes strayCommands.
    const BusyMoment& moment = busyMoments[std::get<0>(GetParam())];
    const StrayCommand& stray = strayCommands[std::get<1>(GetParam())];
    prepare(2, {FiftyEightByNine, TwentySevenByFive});
    moment.leadUp(time, window);
    time.at(moment.strayAt, [&] { stray.give(window); });

    EXPECT_EQ(runDrill(), moment.waitsAgainAt) << "the drill waits for a command as if none had been given";
    EXPECT_EQ(said(), moment.sentences);
}

// Combine makes every pair, 7 moments by 4 commands or 28 cases, with names such as
// WrongTalk_Hint.
INSTANTIATE_TEST_SUITE_P(Drill, DroppedCommand,
    ::testing::Combine(
        ::testing::Range(0, int(std::size(busyMoments))), ::testing::Range(0, int(std::size(strayCommands)))),
    [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
        return std::string(busyMoments[std::get<0>(info.param)].name) + "_"
            + strayCommands[std::get<1>(info.param)].name;
    });

// Entries as the child might type or paste them, judged against 58 ÷ 9
// (quotient 6, remainder 4).
struct OddEntry {
    const char* name;
    QString quotient;
    QString remainder;
    bool pasted;
    bool right;
};

void PrintTo(const OddEntry& e, std::ostream* os) { *os << e.name; }

// Pasting goes through the system clipboard and Ctrl+V, so a text far longer than the box allows
// arrives in a single step.
void enter(const TextBox& box, const QString& text, bool pasted)
{
    if (!pasted) {
        typeText(box, text);
        return;
    }
    QApplication::clipboard()->setText(text);
    pressKey(box.widget(), Qt::Key_V, Qt::ControlModifier);
}

class OddEntries : public DrillTest, public ::testing::WithParamInterface<OddEntry> { };

TEST_P(OddEntries, AreJudgedAndTheDrillGoesOn)
{
    const OddEntry& entry = GetParam();
    prepare(2, {FiftyEightByNine, TwentySevenByFive});
    // Both boxes are filled at 800, after the first talk, and Enter in the quotient box at 900
    // answers.
    time.at(800, [&] {
        enter(window.syou(0), entry.quotient, entry.pasted);
        enter(window.syou(1), entry.remainder, entry.pasted);
    });
    time.at(900, [&] { pressKey(window.syou(0).widget(), Qt::Key_Return); });
    QString quotientShown, remainderShown;
    // At 1400 the mascot is still reacting, and the boxes have not yet been cleared for the next
    // problem.
    time.at(1400, [&] {
        quotientShown = window.syou(0).Text();
        remainderShown = window.syou(1).Text();
    });
    // After a wrong answer the same problem still takes its right answer.
    if (!entry.right)
        time.at(2000, [&] {
            // Ctrl+A selects the whole entry, so the typed digit replaces the odd text.
            for (int i = 0; i < 2; ++i) {
                pressKey(window.syou(i).widget(), Qt::Key_A, Qt::ControlModifier);
                typeText(window.syou(i), i == 0 ? "6" : "4");
            }
            pressKey(window.syou(1).widget(), Qt::Key_Return);
        });

    const std::optional<qint64> idle = runDrill();

    // A paste longer than a box takes is cut to the box's length.
    EXPECT_TRUE(quotientShown == entry.quotient.left(TextBox::MaxLength))
        << "the boxes keep what was entered while the mascot reacts";
    EXPECT_TRUE(remainderShown == entry.remainder.left(TextBox::MaxLength));
    // A right answer at 900 blinks to 1300, praises from 1400 to 2100, pauses, and asks 27 ÷ 5
    // from 2600 to 3300. A wrong answer adds its talk and pause up to 1850, and the right answer
    // at 2000 shifts that run to end at 4400.
    const QStringList expected = entry.right ? QStringList{Says::Asking, Says::Right, Says::Asking}
                                             : QStringList{Says::Asking, Says::Wrong, Says::Right, Says::Asking};
    EXPECT_EQ(said(), expected);
    EXPECT_EQ(idle, entry.right ? 3300 : 4400) << "the drill asks 27 ÷ 5 next and waits";
}

// 1 << 20 is 1048576 sevens, far beyond the box's length.
const QString megabyteOfDigits = QString(1 << 20, u'7');

// Cases marked right are those the drill judges as 6 and 4. Rounding to even takes 6.5 to 6 and
// 3.5 to 4.
INSTANTIATE_TEST_SUITE_P(Drill, OddEntries,
    ::testing::Values(OddEntry{"Empty", "", "", false, false}, OddEntry{"Letters", "ろく", "abc", false, false},
        OddEntry{"FullWidthDigits", "６", "４", false, true},
        OddEntry{"MegabyteOfDigits", megabyteOfDigits, megabyteOfDigits, true, false},
        OddEntry{"FarBeyondSixteenBits", "99999999999999999999", "-4000000000", true, false},
        OddEntry{"JustBeyondSixteenBits", "32768", "65540", false, false},
        OddEntry{"RemainderWithAMegabyteOfZeros", "6", "4." + QString(1 << 20, u'0'), true, true},
        OddEntry{"HalvesGoToTheEvenNeighbour", "6.5", "3.5", false, true}),
    CaseName());

TEST_F(DrillTest, CourseThreeHintFollowsTheEntriesAtEveryPress)
{
    // 377 ÷ 6 gives quotient 62 and remainder 5.
    prepare(3, {ThreeSeventySevenBySix, ThreeSeventySevenBySix});
    const auto replace = [](const TextBox& box, const char* text) {
        pressKey(box.widget(), Qt::Key_A, Qt::ControlModifier);
        typeText(box, text);
    };
    time.at(800, [&] { click(window.Command2); });
    // The remainder 5 alone is right, so the hint says the remainder is right.
    time.at(1600, [&] {
        typeText(window.syou(1), "5");
        click(window.Command2);
    });
    // A remainder of 1 with the quotient 62 makes the hint say the remainder is wrong.
    time.at(2400, [&] {
        replace(window.syou(1), "1");
        typeText(window.syou(0), "62");
        click(window.Command2);
    });
    // The hint takes 5.4 as it stands, the answer check as the nearest whole number.
    time.at(3200, [&] {
        replace(window.syou(1), "5.4");
        click(window.Command2);
    });
    // 5.4 is judged as 5, so this answer is right. It blinks to 4400, praises from 4500 to 5200
    // (the hint hides then), pauses, then asks 377 ÷ 6 again from 5700 until 6400.
    time.at(4000, [&] { pressKey(window.syou(1).widget(), Qt::Key_Return); });

    EXPECT_EQ(runDrill(), 6400);

    // right(2) keeps a frame suffix such as 0) of MainGamen.Image2(0). The span from 800 up to
    // 4000 holds only the four hint animations.
    QStringList frames;
    for (const TraceEntry& e : entriesOf(time.trace, "Image1", "Picture"))
        if (e.time >= 800 && e.time < 4000)
            frames << e.value.right(2);
    EXPECT_EQ(stepsOf(time.trace, Home, {"PiPihint.Caption"}),
        (std::vector<Step>{{800, "PiPihint.Caption",
                               "まず、37÷6の計算をしてみよう。そのあまりと、7をくっつけた数を、また6でわるんだよ。"},
            {1600, "PiPihint.Caption", "「あまり」はあっているよ。"},
            {2400, "PiPihint.Caption", "「あまり」がまちがってるよ。"},
            {3200, "PiPihint.Caption", "「あまり」がまちがってるよ。"}}));
    EXPECT_EQ(stepsOf(time.trace, Home, {"PiPihint.Visible"}),
        (std::vector<Step>{{800, "PiPihint.Visible", "true"}, {5200, "PiPihint.Visible", "false"}}))
        << "the hint stays on show until the answer is right";
    EXPECT_EQ(frames.join(""), QString("0)1)0)1)0)1)0)").repeated(4)) << "every press points anew";
    EXPECT_EQ(
        said(), (QStringList{Says::Asking, Says::Hint, Says::Hint, Says::Hint, Says::Hint, Says::Right, Says::Asking}));
}

// Closing the window from outside ends the program at once, whatever the
// drill is doing, and the mascot says nothing more.
struct CloseMoment {
    const char* name;
    std::function<void(VirtualTime&, MainGamen&)> leadUp;
    qint64 closeAt;
    // When the program ends, and what the mascot is saying then.
    qint64 endsAt;
    const QString& saying;
};

// endsAt can trail closeAt. A close at 350 in the first talk is expected to end at 400, and one at
// 1050 at 1100, while a close at 800 during the wait ends at once. The caption is the last
// sentence set: still Asking during the blinks, and Right in the pause after.
const CloseMoment closeMoments[] = {
    {"DuringTheFirstTalk", nothing, 350, 400, Says::Asking},
    {"WhileWaitingForACommand", nothing, 800, 800, Says::Asking},
    {"DuringTheHint", askHint, 1050, 1100, Says::Hint},
    {"DuringTheBlinking", answerRight, 1050, 1100, Says::Asking},
    {"DuringThePauseAfterTheRightAnswer", answerRight, 2120, 2150, Says::Right},
};

// Runs a course 2 drill and closes the window at the moment; returns only if
// the program went on running.
void closeDuring(const CloseMoment& moment)
{
    // Own time and draws instead of DrillTest's, since EXPECT_EXIT runs this in a separate
    // process. The draws are those of FiftyEightByNine, then TwentySevenByFive.
    VirtualTime time;
    ScriptedRandom random({0.55, 0.9, 0.2, 0.5});
    CourseNo = 2;
    ShowDrillScreen();
    MainGamen& window = MainGamen::instance();
    // A failed assert returns from here, and the caller then exits with 3, which fails the
    // exit-code check.
    ASSERT_TRUE(activate(window.widget()));
    KeepPlaying = True;
    moment.leadUp(time, window);
    time.at(moment.closeAt, [&] { closeBox(window); });
    // Run through the atEnd seam when the program ends. It prints the time and caption that the
    // death test matches.
    const std::function<void()> report = [&] {
        std::fprintf(stderr, "ended at %lld saying %s\n", static_cast<long long>(time.now()),
            qPrintable(window.PiPiSerif.Caption()));
    };
    StandIn<const std::function<void()>> atEnd(seams::atEnd, &report);
    // Going idle or returning both mean the close did not end the program. Both fall through to
    // the message and the caller's exit(3).
    try {
        RunDrill();
    } catch (const ProgramIdle&) {
    }
    std::fprintf(stderr, "the close box left the program running\n");
}

// Not a DrillTest: closeDuring builds everything inside the death test itself.
class CloseBox : public ::testing::TestWithParam<int> { };

TEST_P(CloseBox, EndsTheProgramAtOnceWithStatusZero)
{
    const CloseMoment& moment = closeMoments[GetParam()];
    EXPECT_EXIT(
        {
            closeDuring(moment);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0),
        "ended at " + std::to_string(moment.endsAt) + " saying " + moment.saying.toStdString() + "\n$");
}

INSTANTIATE_TEST_SUITE_P(Drill, CloseBox, ::testing::Range(0, int(std::size(closeMoments))),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(closeMoments[info.param].name); });

TEST_F(DrillTest, TheProgramsOwnUnloadAfterTheEndCommandDoesNotEndIt)
{
    // _Exit ends the process at once with status 1, so any end through atEnd fails the run.
    const std::function<void()> fail = [] {
        std::fprintf(stderr, "the program ended on its own unload of the drill window\n");
        std::_Exit(1);
    };
    StandIn<const std::function<void()>> atEnd(seams::atEnd, &fail);
    prepare(2, {FiftyEightByNine});
    time.at(800, [&] { click(window.Command3); });
    EXPECT_EQ(runDrill(), std::nullopt);
    // This unload comes after the drill has returned. It must only unload the window, never reach
    // atEnd.
    window.Unload();
    EXPECT_FALSE(window.isLoaded());
    EXPECT_EQ(said(), (QStringList{Says::Asking, Says::Ending}));
}

} // namespace
