// The course selection window: how it looks when it is loaded, the mascot's
// greeting, a choice by mouse or keyboard, and the goodbye when the child
// closes it, each as the timeline of what the child sees.

#include "Timeline.h"

#include "app/FuwaPomu.h"
#include "selection/SentakuGamen.h"
#include "support/Harness.h"
#include "support/Screen.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// The window's colour, compared with pixels whose alpha has been removed.
constexpr QRgb BackColour = 0xFFE0C0;
constexpr QRgb Black = 0x000000;

const QStringList Shown = QStringList{"Label1.Caption", "Picture1.Visible"} + courseButtonsEnabled()
    + QStringList{"SentakuGamen.Loaded", "probe.CourseNo"};

// Drops the alpha byte so pixels compare with plain RGB constants.
QRgb rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Allows each channel to differ by at most 2: 0x102030 and 0x122232 count as near.
bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
        && std::abs(qBlue(a) - qBlue(b)) <= 2;
}

// The portrait as it must look on the window: its transparent pixels show the window's colour.
QImage portraitOnWindow()
{
    // Drawn over a window-coloured RGB32 image, so every transparent pixel turns into BackColour,
    // as on the window.
    const QImage portrait = LoadPicture("SentakuGamen.Image1", 1.0).pixmap.toImage();
    QImage out(portrait.size(), QImage::Format_RGB32);
    out.fill(BackColour);
    QPainter(&out).drawImage(0, 0, portrait);
    return out;
}

class SelectionWindow : public ::testing::Test {
protected:
    // CourseNo must start at 0, because showGreetAndWaitForACourse waits for it to become
    // non-zero.
    void SetUp() override { CourseNo = 0; }
    void TearDown() override
    {
        unloadAll({&w});
        CourseNo = 0;
    }

    // What Main does with the window: show it, greet, and wait for a course.
    void showGreetAndWaitForACourse()
    {
        // The window must be shown before the greeting, and the wait returns only once a scheduled
        // click or key has set CourseNo.
        w.Show();
        GreetOnSelection();
        WaitUntil([] { return CourseNo != 0; });
    }

    SentakuGamen& w = SentakuGamen::instance();
};

TEST_F(SelectionWindow, LoadsAsAFixedWindowWithAnEmptyBubbleTheMouthOpenAndEveryCourseOffered)
{
    w.Show();
    QWidget* window = w.widget();
    EXPECT_EQ(window->size(), designedClientSize(w));
    // Equal minimum and maximum sizes leave the border nothing to change.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the border cannot resize it";
    EXPECT_EQ(window->windowTitle(), w.caption());
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(w.Label1.Caption(), QString());
    EXPECT_FALSE(w.Picture1.Visible());
    EXPECT_FALSE(w.Picture1.widget()->isVisible());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.Command1(i).Enabled()) << i;
        EXPECT_TRUE(w.Command1(i).widget()->isEnabled()) << i;
    }
}

TEST_F(SelectionWindow, CourseButtonsStandInCourseOrderAndTheFirstTwoCaptionsWrapOntoTwoLines)
{
    // How the captions of the first three courses wrap; any other fits its button.
    const int designedLines[] = {2, 2, 1};
    struct Case {
        int index;
        int lines;
    };
    std::vector<Case> cases;
    for (int index = 0; index < CourseCount; ++index)
        cases.push_back({index, index < int(std::size(designedLines)) ? designedLines[index] : 0});
    w.Show();
    int previousTop = -1;
    for (const Case& c : cases) {
        QWidget* button = w.Command1(c.index).widget();
        EXPECT_EQ(w.Command1(c.index).Caption(), QString::fromUtf8(Courses[c.index].caption));
        // Each button's top must lie strictly lower than the previous one's, so the buttons stand
        // in course order.
        EXPECT_GT(button->y(), previousTop) << "course " << c.index + 1 << " lies below the one before";
        previousTop = button->y();
        EXPECT_TRUE(button->font().bold());
        EXPECT_EQ(QFontInfo(button->font()).pixelSize(), 21);
        const QFontMetrics metrics(button->font());
        // Leaves 4 pixels at each side for the text; dividing the wrapped height by the line
        // spacing gives the lines, so a height of 50 at spacing 25 means 2.
        const QRect room = button->rect().adjusted(4, 0, -4, 0);
        const QRect wrapped
            = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, w.Command1(c.index).Caption());
        if (c.lines > 0) {
            EXPECT_EQ(wrapped.height() / metrics.lineSpacing(), c.lines) << Courses[c.index].caption;
        }
        EXPECT_LE(wrapped.height(), button->height()) << Courses[c.index].caption << " fits inside its button";
    }
}

TEST_F(SelectionWindow, TheGreetingFitsInsideTheBubble)
{
    w.Show();
    w.Label1.setCaption(Greeting);
    // The label's caption is set directly, without the greeting's timing.
    const QImage shot = w.widget()->grab().toImage();
    // The bubble's lower edge is row 88; its text must end above it, with at
    // least one clear row, so that no line is cut off by the edge.
    const QRect label = w.Label1.pixelRect();
    int lowestText = -1;
    // Looks for the lowest row above row 88 that holds a dark pixel, one with gray level below 96.
    for (int y = label.top(); y < 88; ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 96)
                lowestText = y;
    // Text reaching below row 60 shows that all four lines are drawn, and ending above 87 leaves
    // row 87 clear.
    EXPECT_GT(lowestText, 60) << "four lines of greeting are drawn";
    EXPECT_LT(lowestText, 87);
}

TEST_F(SelectionWindow, FocusStartsOnTheFirstCourseAndTabCyclesThroughTheCourses)
{
    w.Show();
    ASSERT_TRUE(activate(w.widget()));
    ASSERT_EQ(QApplication::focusWidget(), w.Command1(0).widget());
    for (int step = 1; step <= CourseCount + 1; ++step) {
        // Step CourseCount wraps to the first course and the last step goes on to the second,
        // where focus stays.
        const int expected = step % int(CourseCount);
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.Command1(expected).widget()) << "Tab to Command1(" << expected << ")";
    }
    // From the second course round to the first again.
    w.Picture1.setVisible(true);
    for (int step = 1; step < CourseCount; ++step)
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.Command1(0).widget()) << "the mouth patch takes no focus";
}

// Window rows 130 to 358 must equal portrait rows 66 to 294; the portrait has 300 rows, so its
// last five are not shown.
TEST_F(SelectionWindow, PortraitIsPaintedFromTheLeftEdgeAndItsLowestRowsAreCutOff)
{
    w.Show();
    const QImage shot = w.widget()->grab().toImage();
    const QImage portrait = portraitOnWindow();
    ASSERT_EQ(portrait.size(), QSize(241, 300));
    // Below the tail of the bubble nothing else lies over the portrait; it starts 64 pixels down.
    for (int y = 130; y < 359; ++y)
        for (int x = 0; x < 241; ++x)
            ASSERT_TRUE(near(rgb(shot, x, y), rgb(portrait, x, y - 64))) << "x=" << x << " y=" << y;
    EXPECT_EQ(rgb(shot, 240, 358), rgb(portrait, 240, 294)) << "portrait row 294 is the last one shown";
}

TEST_F(SelectionWindow, BackColourAndTheBubbleOutlineOpenBetweenTheFeetOfTheTail)
{
    w.Show();
    const QImage shot = w.widget()->grab().toImage();
    // Points away from the bubble, the portrait and the buttons show the bare window colour.
    for (QPoint p : {QPoint(530, 350), QPoint(250, 200), QPoint(525, 150), QPoint(180, 5)})
        EXPECT_EQ(rgb(shot, p.x(), p.y()), BackColour) << p.x() << "," << p.y();

    // The bubble's lower edge lies on row 88; the tail's feet stand on it at x 192 and 208.
    EXPECT_EQ(rgb(shot, 300, 88), Black) << "the outline is there away from the tail";
    EXPECT_EQ(rgb(shot, 192, 88), Black) << "left foot of the tail";
    // The outline is broken between the feet, from x 193 to 207.
    for (int x = 193; x < 208; ++x)
        EXPECT_EQ(rgb(shot, x, 88), BackColour) << "open between the feet, x=" << x;
    int tailLines = 0;
    // Row 89, from x 185 to 214, must cross exactly two black pixels.
    for (int x = 185; x < 215; ++x)
        tailLines += rgb(shot, x, 89) == Black ? 1 : 0;
    EXPECT_EQ(tailLines, 2) << "just below the edge only the two lines of the tail";
    // Black at (184, 127), far below the bubble's edge.
    EXPECT_EQ(rgb(shot, 184, 127), Black) << "the tail points down to the mascot";
}

TEST_F(SelectionWindow, MouthPatchClosesTheMouthExactlyWhereThePortraitLaughs)
{
    w.Show();
    const QImage portrait = portraitOnWindow();
    const QImage patch = LoadPicture("SentakuGamen.Picture1", 1.0).pixmap.toImage();
    // In window coordinates; a portrait row is the window row less 64.
    const QRect mouthArea(62, 195, 61, 27);

    const QImage open = w.widget()->grab().toImage();
    // With the patch hidden the mouth area shows the portrait unchanged.
    for (int y = mouthArea.top(); y <= mouthArea.bottom(); ++y)
        for (int x = mouthArea.left(); x <= mouthArea.right(); ++x)
            ASSERT_TRUE(near(rgb(open, x, y), rgb(portrait, x, y - 64))) << "laughing at x=" << x << " y=" << y;

    w.Picture1.setVisible(true);
    const QImage closed = w.widget()->grab().toImage();
    // The patch lies 67 pixels right of and 133 below the portrait's corner and shows 23 of its 24 rows.
    for (int y = mouthArea.top(); y <= mouthArea.bottom(); ++y)
        for (int x = mouthArea.left(); x <= mouthArea.right(); ++x) {
            // The patch covers window x 67 to 131 and rows 197 to 219, which is portrait position
            // (67, 133).
            const bool onPatch = x >= 67 && x < 132 && y >= 197 && y < 220;
            const QRgb expected = onPatch ? rgb(patch, x - 67, y - 197) : rgb(portrait, x, y - 64);
            ASSERT_TRUE(near(rgb(closed, x, y), expected)) << "closed at x=" << x << " y=" << y;
            if (!onPatch) {
                // Outside the patch the whole mouth area is the single colour 0xFFC1A2, so none of
                // the open mouth shows around the patch.
                EXPECT_EQ(rgb(closed, x, y), 0xFFC1A2u) << "nothing of the laughing mouth shows, x=" << x << " y=" << y;
            }
        }
    // Window row 209 is portrait row 145.
    for (int x = 81; x <= 111; ++x)
        EXPECT_EQ(rgb(closed, x, 209), Black) << "the closed mouth on the portrait's row 145, x=" << x;
    EXPECT_EQ(rgb(closed, 80, 208), Black) << "up-turned left end";
    EXPECT_EQ(rgb(closed, 112, 208), Black) << "up-turned right end";
}

TEST_F(SelectionWindow, PortraitIntroducesTheMascotInItsToolTip)
{
    w.Show();
    QWidget* window = w.widget();
    const Control& portrait = w.control("Image1");
    const QPoint onPortrait = portrait.pixelRect().center();
    // A tool-tip event at the portrait's centre, as the mouse resting there would send.
    QHelpEvent help(QEvent::ToolTip, onPortrait, window->mapToGlobal(onPortrait));
    QApplication::sendEvent(window, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(portrait.design().toolTip));
    QToolTip::hideText();
}

TEST_F(SelectionWindow, GreetingTalksForEightHundredMillisecondsAndEndsWithTheMouthOpen)
{
    VirtualTime t;
    w.Show();
    // Only the greeting moves the virtual clock here, so its whole length is what t.now() shows
    // below.
    GreetOnSelection();
    EXPECT_EQ(stepsOf(t.trace, Home, Shown),
        (std::vector<Step>{{0, "SentakuGamen.Loaded", "true"}, {0, "Label1.Caption", Greeting}} + blink(0, false)));
    EXPECT_EQ(t.now(), 800);
    EXPECT_FALSE(w.Picture1.widget()->isVisible());
}

TEST_F(SelectionWindow, ChoiceIsConfirmedForOnePointFiveSecondsThenTheWindowCloses)
{
    // Each course runs on a fresh virtual time with CourseNo cleared.
    for (int index = 0; index < CourseCount; ++index) {
        SCOPED_TRACE(index);
        CourseNo = 0;
        VirtualTime t;
        t.at(1000, [&] { click(w.Command1(index)); });
        // CourseNo is set once the mouth has stopped, before the confirmation's wait.
        for (qint64 at : {1750, 1801, 3250})
            t.at(at, [] { probe("CourseNo", QString::number(CourseNo)); });
        showGreetAndWaitForACourse();

        const QString course = QString::number(index + 1);
        // The click at 1000 is followed by 800 ms of talk and 1500 ms of confirmation, so the
        // window unloads at 3300; the probes at 1750 and 1801 are recorded at 1800 and 1850,
        // before and after CourseNo is set.
        const std::vector<Step> expected
            = std::vector<Step>{{0, "SentakuGamen.Loaded", "true"}, {0, "Label1.Caption", Greeting}} + blink(0, false)
            + buttonsDisabled(1000) + std::vector<Step>{{1000, "Label1.Caption", confirmation(index)}}
            + blink(1000, false)
            + std::vector<Step>{{1800, "probe.CourseNo", "0"}, {1850, "probe.CourseNo", course},
                {3250, "probe.CourseNo", course}, {3300, "SentakuGamen.Loaded", "false"}};
        EXPECT_EQ(stepsOf(t.trace, Home, Shown), expected);
        EXPECT_EQ(t.now(), 3300) << "the handler returns right after the unload";
        EXPECT_EQ(CourseNo, index + 1);
        EXPECT_FALSE(w.isLoaded());
        EXPECT_FALSE(w.Picture1.Visible());
    }
}

TEST_F(SelectionWindow, KeyOnTheFocusedFirstCourseChoosesItLikeAClick)
{
    struct Case {
        const char* name;
        Qt::Key key;
        const char* text;
    };
    // The text goes into the key event as the character the key types.
    const Case cases[] = {{"Space", Qt::Key_Space, " "}, {"Enter", Qt::Key_Return, "\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CourseNo = 0;
        VirtualTime t;
        t.at(1000, [&] {
            ASSERT_TRUE(activate(w.widget()));
            ASSERT_EQ(QApplication::focusWidget(), w.Command1(0).widget());
            pressKey(QApplication::focusWidget(), c.key, Qt::NoModifier, c.text);
        });
        showGreetAndWaitForACourse();
        // Times relative to the key at 1000: 800 ms of talk and 1500 ms of confirmation end with
        // the unload at 2300.
        const std::vector<Step> expected = buttonsDisabled(0)
            + std::vector<Step>{{0, "Label1.Caption", confirmation(0)}} + blink(0, false)
            + std::vector<Step>{{2300, "SentakuGamen.Loaded", "false"}};
        EXPECT_EQ(stepsOf(t.trace, Home, Shown, 1000), expected);
        EXPECT_EQ(CourseNo, 1);
    }
}

// Clicks at 1300, 2000 and 3000 come after the choice at 1000 and must change neither the caption
// nor the course.
TEST_F(SelectionWindow, SecondClickAfterAChoiceDoesNothing)
{
    VirtualTime t;
    t.at(1000, [&] { click(w.Command1(1)); });
    t.at(1300, [&] { click(w.Command1(0)); });
    t.at(2000, [&] { click(w.Command1(2)); });
    t.at(3000, [&] { click(w.Command1(1)); });
    showGreetAndWaitForACourse();
    EXPECT_EQ(entriesOf(t.trace, "Label1", "Caption").size(), 2u) << "the greeting and one choice";
    EXPECT_EQ(valueAt(t.trace, "Label1", "Caption", 3300), confirmation(1));
    EXPECT_EQ(CourseNo, 2);
    // The window unloads at 3300, as it would after a single choice at 1000.
    EXPECT_EQ(stepsOf(t.trace, Home, {"SentakuGamen.Loaded"}),
        (std::vector<Step>{{0, "SentakuGamen.Loaded", "true"}, {3300, "SentakuGamen.Loaded", "false"}}));
}

TEST_F(SelectionWindow, ChoiceDuringTheGreetingReplacesItAndTheRestOfTheGreetingShowsNothing)
{
    VirtualTime t;
    // Handled at 300, inside the greeting's pause, while the mouth is closed.
    t.at(250, [&] { click(w.Command1(2)); });
    int onScreen = -1;
    t.at(2650, [&] { onScreen = windowsOnScreen(); });
    showGreetAndWaitForACourse();

    // The greeting shows its steps at 0, 100 and 200; from 300 the confirmation talks until 1100
    // and waits 1500 ms, so the window closes at 2600.
    const std::vector<Step> expected
        = std::vector<Step>{{0, "SentakuGamen.Loaded", "true"}, {0, "Label1.Caption", Greeting},
              {0, "Picture1.Visible", "true"}, {100, "Picture1.Visible", "false"}, {200, "Picture1.Visible", "true"}}
        + buttonsDisabled(300) + std::vector<Step>{{300, "Label1.Caption", confirmation(2)}} + blink(300, true)
        + std::vector<Step>{{1100, "Picture1.Visible", "false"}, {2600, "SentakuGamen.Loaded", "false"}};
    const std::vector<Step> shown = stepsOf(t.trace, Home, Shown);
    ASSERT_GE(shown.size(), expected.size());
    // Only the expected prefix is compared exactly; the steps after it are checked one by one
    // below.
    EXPECT_EQ(std::vector<Step>(shown.begin(), shown.begin() + qsizetype(expected.size())), expected);
    for (auto it = shown.begin() + qsizetype(expected.size()); it != shown.end(); ++it)
        EXPECT_EQ(it->what, "Picture1.Visible") << "only the rest of the greeting's blinking, on the closed window";

    // The unload at 2600 plus the greeting's remaining 500 ms of blinking gives 3100.
    EXPECT_EQ(t.now(), 3100) << "the greeting runs out its blinking before Main sees the course";
    EXPECT_EQ(CourseNo, 3);
    // Measured at 2650, after the unload: no window is left on screen.
    EXPECT_EQ(onScreen, 0);
    EXPECT_EQ(w.widget(), nullptr);
    EXPECT_EQ(entriesOf(t.trace, "Label1", "Caption").size(), 2u) << "the greeting does not come back";
}

} // namespace
