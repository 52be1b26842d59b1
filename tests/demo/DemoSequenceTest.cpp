// The opening demo as the child sees and hears it, in virtual time: every
// change on the window to the millisecond, the stage's place for each frame,
// the jingle and the keys that silence it, and Main running the demo once
// before the course selection.

#include "DemoSupport.h"

#include "support/Cases.h"
#include "support/Environment.h"
#include "support/ExpectedTimelines.h"
#include "support/Screen.h"

#include "app/FuwaPomu.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"
#include "toolkit/Runtime.h"

#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <set>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// The demo window's name, as stepsOf and stepOf take it. Each compared step is written with its
// window prefix, for example "Demoform.Loaded".
const QString Home = QStringLiteral("Demoform");

// The asset name of frame store n, the form in which Image1.Picture steps are compared: frame(3)
// gives "Demoform.Image2(3)".
QString frame(int n) { return QStringLiteral("Demoform.Image2(%1)").arg(n); }

// The demo from its Load to its end, as the window's changes with their times.
std::vector<Step> expectedTimeline()
{
    std::vector<Step> t;
    // Appends in call order: the Load part of the list keeps exactly the order these calls give,
    // while only the later part is sorted.
    auto at = [&t](int ms, const QString& what, const QString& value) { t.push_back({ms, what, value}); };
    // One Visible step for each of Line1(first) to Line1(last), all at the same time and in rising
    // index.
    auto strokes = [&](int ms, int first, int last, const char* visible) {
        for (int i = first; i <= last; ++i)
            at(ms, QStringLiteral("Line1(%1).Visible").arg(i), visible);
    };
    // Centres a window of 4200 by 1560 twips, truncating toward zero. A screen 19200 twips wide
    // gives (19200 - 4200) / 2 = 7500.
    const int left = int(ScreenWidth() - 4200) / 2;
    const int top = int(ScreenHeight() - 1560) / 2;

    // The Load event's steps, all at 0: loaded, placed, year label and all 19 strokes hidden,
    // stage at 650 with its time-0 frame, and only then shown.
    at(0, "Demoform.Loaded", "true");
    at(0, "Demoform.Left", QString::number(left));
    at(0, "Demoform.Top", QString::number(top));
    at(0, "Label1.Visible", "false");
    strokes(0, 1, 19, "false");
    at(0, "Image1.Top", "650");
    // Only frames due at 0 belong to Load. Every later frame goes into the sorted list below, so
    // none is counted twice.
    for (const auto& f : expected::DemoFrames)
        if (f.ms == 0)
            at(0, "Image1.Picture", frame(f.frame));
    at(0, "Demoform.Visible", "true");
    // Every step after Load, gathered from the expected tables in no particular order and then
    // sorted by time.
    std::vector<Step> later;
    for (const auto& f : expected::DemoFrames)
        if (f.ms > 0)
            later.push_back({f.ms, "Image1.Picture", frame(f.frame)});
    for (const auto& l : expected::DemoLetters)
        for (int i = l.firstStroke; i <= l.lastStroke; ++i)
            later.push_back({l.ms, QStringLiteral("Line1(%1).Visible").arg(i), "true"});
    for (const auto& c : expected::DemoColours)
        later.push_back(
            {c.ms, "Demoform.BackColor", QStringLiteral("#%1").arg(c.rgb, 6, 16, QLatin1Char('0')).toUpper()});
    // The stage rises to top 0 at the moment the first tall frame comes.
    later.push_back({expected::DemoTallFrameMs, "Image1.Top", "0"});
    later.push_back({expected::DemoLabelsMs, "Label1.Visible", "true"});
    later.push_back({expected::DemoLabelsMs, "Label2.Visible", "true"});
    // At one moment the program makes its changes in this order: the letter's
    // strokes, the stage, the colour, the labels.
    auto order = [](const Step& s) {
        if (s.what.startsWith(u"Line1"))
            return 0;
        if (s.what == u"Image1.Top")
            return 1;
        if (s.what == u"Image1.Picture")
            return 2;
        if (s.what == u"Demoform.BackColor")
            return 3;
        return 4;
    };
    // Stable, so steps equal in time and rank keep their push order. A letter's strokes stay in
    // rising index, and Label1 comes before Label2.
    std::stable_sort(later.begin(), later.end(),
        [&](const Step& a, const Step& b) { return a.time != b.time ? a.time < b.time : order(a) < order(b); });
    // Appended after the Load steps, which were never part of the sort.
    t.insert(t.end(), later.begin(), later.end());
    return t;
}

// Show blocks until the demo's last pause ends in virtual time. The only sound requests are one
// stop and one play of the jingle, both at 0.
TEST_F(DemoTest, ShowRunsTheWholeTimelineToTheMillisecondAndReturnsAtItsEnd)
{
    VirtualTime t;
    RecordingSound sound;
    demo.Show();

    EXPECT_EQ(t.now(), expected::DemoEndMs);
    EXPECT_EQ(stepsOf(t.trace, Home), expectedTimeline());
    EXPECT_EQ(sound.timedRequests(), QStringList({"0 stop", "0 play " + folders.inCurrent("TODEMO.WAV")}));
    EXPECT_TRUE(demo.isLoaded()) << "Main unloads the window, not the demo itself";
    EXPECT_TRUE(demo.widget()->isVisible());
}

TEST_F(DemoTest, EventsAreProcessedBeforeAndAfterEverySleepAndNoSleepIsLongerThanHalfASecond)
{
    VirtualTime t;
    RecordingSound sound;
    demo.Show();

    // The virtual times at which events were processed, in order.
    const std::vector<qint64>& pumps = t.clock.pumps();
    ASSERT_FALSE(pumps.empty());
    EXPECT_EQ(pumps.front(), 0);
    EXPECT_EQ(pumps.back(), expected::DemoEndMs);
    qint64 longest = 0;
    for (size_t i = 1; i < pumps.size(); ++i)
        longest = std::max(longest, pumps[i] - pumps[i - 1]);
    // The longest gap between processings is exactly 500, so the longest pause is half a second
    // and at least one pause is that long.
    EXPECT_EQ(longest, 500);
    // The Load event's own, then both ends of each of the 57 pauses.
    EXPECT_EQ(pumps.size(), 1u + 2 * 57);
    // Two processings share this time because one pause ends and the next begins with nothing
    // between them.
    EXPECT_EQ(std::count(pumps.begin(), pumps.end(), expected::DemoBlackMs), 2)
        << "the end of the flash and the start of the black pause";
}

// Sampled at every event processing: what the screen can show.
TEST_F(DemoTest, TheStageStandsOnTheSameFloorWithEveryFrame)
{
    VirtualTime t;
    RecordingSound sound;
    struct Sample {
        qint64 time;
        QString asset;
        double top;
        QRect rect;
    };
    std::vector<Sample> samples;
    for (int ms = 0; ms <= expected::DemoEndMs; ms += 10)
        t.at(ms, [&] {
            if (demo.widget() && demo.widget()->isVisible())
                samples.push_back({t.now(), demo.Image1.picture().asset, demo.Image1.Top(), demo.Image1.pixelRect()});
        });
    demo.Show();

    ASSERT_GE(samples.size(), 100u);
    std::set<QString> seen;
    for (const Sample& s : samples) {
        seen.insert(s.asset);
        // Reads the single digit after "Demoform.Image2(": "Demoform.Image2(6)" gives 6. One digit
        // covers stores 0 to 7.
        const int n = s.asset.mid(QStringLiteral("Demoform.Image2(").size(), 1).toInt();
        const bool tall = n >= 5;
        EXPECT_EQ(s.top, tall ? 0 : 650) << s.asset.toStdString() << " at " << s.time;
        EXPECT_EQ(s.rect.left(), 8) << s.time;
        EXPECT_EQ(s.rect.size(), tall ? QSize(60, 100) : QSize(60, 50)) << s.asset.toStdString() << " at " << s.time;
        // QRect::bottom is inclusive, hence +1. At 15 twips a pixel (4200 by 1560 twips make 280
        // by 104 pixels), top 650 gives 43 px, and 43 + 50 = 93. A tall frame gives 0 + 100.
        EXPECT_EQ(s.rect.bottom() + 1, tall ? 100 : 93) << "the feet stand at about y = 1400 twips, at " << s.time;
    }
    EXPECT_EQ(seen.size(), 8u) << "all eight frames come on the screen";
}

// silences marks a key that should set NoPlayMode and send a stop request.
struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool silences;
};

// Lets gtest name a case by its name field in failure messages.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DemoKeyTest : public DemoTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(DemoKeyTest, AKeyWithShiftCtrlOrAltCutsTheJingleOffAndTheDemoRunsOn)
{
    const KeyCase& c = GetParam();
    VirtualTime t;
    RecordingSound sound;
    // Twice: a second press issues a second silent request and does no harm.
    // Each is handled in the next event processing.
    const int presses[] = {1450, 3000};
    for (int ms : presses)
        t.at(ms, [&] { pressKey(demo.widget(), c.key, c.modifiers); });
    demo.Show();

    QStringList expected = {"0 stop", "0 play " + folders.inCurrent("TODEMO.WAV")};
    const std::vector<qint64>& pumps = t.clock.pumps();
    if (c.silences)
        for (int ms : presses)
            expected << QStringLiteral("%1 stop").arg(*std::lower_bound(pumps.begin(), pumps.end(), qint64(ms)));
    EXPECT_EQ(sound.timedRequests(), expected);
    // NoPlayMode holds the program's True or False, so the expectation picks one of them, not a
    // bool.
    EXPECT_EQ(demo.NoPlayMode, c.silences ? True : False);
    EXPECT_EQ(t.now(), expected::DemoEndMs);
    EXPECT_EQ(stepsOf(t.trace, Home), expectedTimeline()) << "the key changes nothing on the screen";
}

// ShiftAlone has no modifier flag set, yet the Shift key itself still silences. Plain keys, Escape
// and Enter included, do not.
INSTANTIATE_TEST_SUITE_P(Keys, DemoKeyTest,
    ::testing::Values(KeyCase{"ShiftAlone", Qt::Key_Shift, Qt::NoModifier, true},
        KeyCase{"CtrlAlone", Qt::Key_Control, Qt::ControlModifier, true},
        KeyCase{"AltAlone", Qt::Key_Alt, Qt::AltModifier, true}, KeyCase{"ShiftA", Qt::Key_A, Qt::ShiftModifier, true},
        KeyCase{"CtrlC", Qt::Key_C, Qt::ControlModifier, true}, KeyCase{"AltF4", Qt::Key_F4, Qt::AltModifier, true},
        KeyCase{"CtrlShiftSpace", Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier, true},
        KeyCase{"PlainA", Qt::Key_A, Qt::NoModifier, false},
        KeyCase{"PlainSpace", Qt::Key_Space, Qt::NoModifier, false},
        KeyCase{"PlainEnter", Qt::Key_Return, Qt::NoModifier, false},
        KeyCase{"PlainEscape", Qt::Key_Escape, Qt::NoModifier, false}),
    CaseName());

TEST_F(DemoTest, TheSilentRequestAsksForDummyWavWithoutTheDefaultSound)
{
    // Where a Dummy.wav exists, the request plays it: that shows the name asked for.
    putFile(folders.inCurrent("Dummy.wav"));
    VirtualTime t;
    RecordingSound sound;
    // Pressed at a processing time, so both parts of the silent request, a stop and a play of
    // Dummy.wav, carry 2000 and no beep follows.
    t.at(2000, [&] { pressKey(demo.widget(), Qt::Key_Shift, Qt::ShiftModifier); });
    demo.Show();
    EXPECT_EQ(sound.timedRequests(),
        QStringList({"0 stop", "0 play " + folders.inCurrent("TODEMO.WAV"), "2000 stop",
            "2000 play " + folders.inCurrent("Dummy.wav")}));
}

struct JingleCase {
    const char* name;
    bool inCurrentDir, inDataDir, noPlayMode;
    const char* heard; // "current", "data", "beep" or "" (nothing)
};

void PrintTo(const JingleCase& c, std::ostream* os) { *os << c.name; }

class DemoJingleTest : public DemoTest, public ::testing::WithParamInterface<JingleCase> { };

TEST_P(DemoJingleTest, TheJingleIsLookedUpInTheCurrentDirectoryThenTheDataFolder)
{
    const JingleCase& c = GetParam();
    // Takes away the copy the fixture put in the current directory. ASSERT ends the case if
    // removal fails, rather than testing the wrong place.
    if (!c.inCurrentDir) {
        ASSERT_TRUE(QFile::remove(folders.inCurrent("TODEMO.WAV")));
    }
    if (c.inDataDir)
        putFile(folders.inData("TODEMO.WAV"));
    // Set before Show, so it is already in force when the Load event looks for the jingle.
    demo.NoPlayMode = c.noPlayMode ? True : False;
    VirtualTime t;
    RecordingSound sound;
    demo.Show();

    const QString heard = c.heard;
    QStringList expected;
    // An empty heard leaves expected empty: in no-play mode not even the stop is requested.
    if (heard == "current")
        expected = {"0 stop", "0 play " + folders.inCurrent("TODEMO.WAV")};
    else if (heard == "data")
        expected = {"0 stop", "0 play " + folders.inData("TODEMO.WAV")};
    else if (heard == "beep")
        expected = {"0 stop", "0 beep"};
    EXPECT_EQ(sound.timedRequests(), expected);
    EXPECT_EQ(t.now(), expected::DemoEndMs) << "the demo runs on whatever the jingle does";
    EXPECT_EQ(stepsOf(t.trace, Home), expectedTimeline());
}

INSTANTIATE_TEST_SUITE_P(Places, DemoJingleTest,
    ::testing::Values(JingleCase{"CurrentDirectory", true, false, false, "current"},
        JingleCase{"CurrentBeforeData", true, true, false, "current"},
        JingleCase{"DataFolder", false, true, false, "data"},
        JingleCase{"MissingGivesTheDefaultSoundOnce", false, false, false, "beep"},
        JingleCase{"NoPlayModeSetBeforeLoad", true, false, true, ""}),
    CaseName());

TEST_F(DemoTest, WithoutASoundServerTheDemoRunsSilentlyToItsEnd)
{
    // Points the sound server at a socket that does not exist. No RecordingSound is installed, so
    // the demo's requests go to the real sound path.
    EnvironmentVariable noServer("PULSE_SERVER", "unix:/nonexistent/fuwapomu-test/native");
    VirtualTime t;
    demo.Show();
    EXPECT_EQ(t.now(), expected::DemoEndMs);
    EXPECT_EQ(stepsOf(t.trace, Home), expectedTimeline());
}

// Every window's loads and unloads, in order.
std::vector<Step> loads(const ScreenTrace& trace)
{
    std::vector<Step> out;
    for (const TraceEntry& e : trace.entries)
        if (e.control.isEmpty() && e.property == "Loaded")
            out.push_back(stepOf(e, Home));
    return out;
}

QString describeLoads(const ScreenTrace& trace)
{
    // Joined with ", " for the failure message here and for the end hook's line on stderr.
    QStringList out;
    for (const Step& s : loads(trace))
        out << describe(s);
    return out.join(", ");
}

TEST_F(DemoTest, MainShowsTheDemoOnceAndUnloadsItBeforeTheSelection)
{
    VirtualTime t;
    RecordingSound sound;
    // Main is expected to leave through ProgramIdle here, since nothing in this test acts on the
    // selection window.
    EXPECT_THROW(Main(), ProgramIdle);

    const auto l = loads(t.trace);
    ASSERT_EQ(l.size(), 3u) << describeLoads(t.trace).toStdString();
    EXPECT_EQ(describe(l[0]), "0 Demoform.Loaded=true");
    EXPECT_EQ(describe(l[1]), QStringLiteral("%1 Demoform.Loaded=false").arg(expected::DemoEndMs));
    // The selection loads in the same processing in which the demo unloads, with no time between.
    EXPECT_EQ(describe(l[2]), QStringLiteral("%1 SentakuGamen.Loaded=true").arg(expected::DemoEndMs));
    EXPECT_EQ(entriesOf(t.trace, QString(), "Visible").size(), 2u) << "each window shown once";
    EXPECT_EQ(sound.timedRequests(), QStringList({"0 stop", "0 play " + folders.inCurrent("TODEMO.WAV")}))
        << "the jingle is not stopped when the demo ends";
    // Main leaves the selection window loaded. Unloading it keeps the next test from starting with
    // it.
    SentakuGamen::instance().Unload();
}

// The child chooses a course as soon as the selection window greets, presses
// the end button until the drill ends, and closes the selection window when
// it comes back; the end hook lists the windows loaded and unloaded on the way.
void runWholeProgram()
{
    VirtualTime t;
    RecordingSound sound;
    SentakuGamen& selection = SentakuGamen::instance();
    MainGamen& drill = MainGamen::instance();
    const std::function<void()> listWindows
        = [&] { std::fprintf(stderr, "windows: %s\n", qPrintable(describeLoads(t.trace))); };
    // For this scope the end hook prints the load list. EXPECT_EXIT then matches that line in the
    // child's stderr.
    StandIn<const std::function<void()>> atEnd(seams::atEnd, &listWindows);
    bool chosen = false, drillSeen = false, closed = false;
    // Polls every 50 ms. The flags move it through choosing a course, pressing the end button, and
    // closing the selection once it is back.
    std::function<void()> child = [&] {
        if (!chosen && isOnScreen(selection) && selection.Command1(0).Enabled()) {
            click(selection.Command1(0));
            chosen = true;
        } else if (chosen && isOnScreen(drill)) {
            // A command given while the mascot talks is dropped: press until the drill ends.
            click(drill.Command3);
            drillSeen = true;
        } else if (drillSeen && !closed && isOnScreen(selection)) {
            closed = true;
            closeBox(selection);
        }
        // Stops rescheduling at 120000 ms, so a program that never reaches the close does not keep
        // the poll going forever.
        if (t.now() < 120000)
            t.at(t.now() + 50, child);
    };
    t.at(0, child);
    // Main is expected to end the process itself, with code 0, after the close box.
    Main();
}

TEST_F(DemoTest, TheWholeProgramRunsFromTheDemoUntilACloseBoxEndsIt)
{
    // Runs in a child process. The demo's times are pinned exactly, while later times are matched
    // by [0-9]+.
    EXPECT_EXIT(runWholeProgram(), ::testing::ExitedWithCode(0),
        "windows: 0 Demoform\\.Loaded=true, " + std::to_string(expected::DemoEndMs) + " Demoform\\.Loaded=false, "
            + std::to_string(expected::DemoEndMs)
            + " SentakuGamen\\.Loaded=true, "
              "[0-9]+ SentakuGamen\\.Loaded=false, [0-9]+ MainGamen\\.Loaded=true, [0-9]+ MainGamen\\.Loaded=false, "
              "[0-9]+ SentakuGamen\\.Loaded=true\n");
}

} // namespace
