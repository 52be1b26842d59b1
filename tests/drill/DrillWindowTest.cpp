// The drill window as the child first sees it and as its pixels come out:
// what is hidden at load, where the focus starts and goes with Tab, and the
// colours at the places that give the layout away.

#include "drill/DrillDriver.h"
#include "support/Screen.h"
#include "toolkit/Resources.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QToolTip>
#include <QWidget>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

// The window's back colour, compared as 0xRRGGBB.
constexpr QRgb BackColour = 0xFFFFC0;

// Masks off the alpha byte, so pixels compare as plain 0xRRGGBB colours.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST_F(DrillTest, ShownWindowStartsAsDesignedAndTheFirstQuestionComesBeforeAnyEvent)
{
    prepare(2, {FiftyEightByNine});
    QWidget* w = window.widget();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->windowTitle(), window.caption());
    EXPECT_EQ(w->size(), designedClientSize(window));
    // Equal minimum and maximum sizes fix the window at its designed size.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "the border does not resize the window";
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(w->focusWidget(), window.syou(0).widget()) << "the quotient box takes the focus first";

    EXPECT_EQ(window.PiPiSerif.Caption(), QString::fromUtf8(window.PiPiSerif.design().text));
    EXPECT_TRUE(window.Image1.picture().isNull());
    EXPECT_FALSE(window.Shape2(0).Visible());
    EXPECT_FALSE(window.Shape2(1).Visible());
    EXPECT_FALSE(window.PiPihint.Visible());
    EXPECT_TRUE(window.syou(1).Visible()) << "courses 2 and 3 keep the remainder column";
    EXPECT_TRUE(window.Label3.Visible());

    QString firstSentence, firstFrame, dividend;
    // Runs at virtual time 0, the first moment the test gets control once RunDrill starts. The
    // asking sentence, the closed talk frame and 58 are expected to be set already.
    time.at(0, [&] {
        firstSentence = window.PiPiSerif.Caption();
        firstFrame = window.Image1.picture().asset;
        dividend = window.kazu(0).Caption();
    });
    // The idle time is ignored; only the values captured at 0 matter.
    runDrill();
    EXPECT_TRUE(firstSentence == DrillSays::Asking) << "replaced before the program first processes events";
    EXPECT_TRUE(firstFrame == "MainGamen.Image2(2)");
    EXPECT_TRUE(dividend == "58");
}

struct TabCase {
    qint16 course;
    QStringList cycle;
};

class TabOrder : public DrillTest, public ::testing::WithParamInterface<TabCase> { };

// Returns an empty name when the focus is on no control of the form.
QString focusedControl(const Form& form)
{
    for (const auto& c : form.controls())
        if (c->widget() && c->widget() == form.widget()->focusWidget())
            return c->name();
    return {};
}

TEST_P(TabOrder, MovesThroughTheBoxesAndButtonsAndBack)
{
    // No draws are scripted, because the drill is never run; only the loaded window is tabbed
    // through.
    prepare(GetParam().course, {});
    ASSERT_TRUE(activate(window.widget()));
    // visited starts with the focus at load, then adds one name per Tab. A full cycle returns to
    // the start, so course 1 yields five names with syou(0) at both ends.
    QStringList visited{focusedControl(window)};
    for (int step = 0; step < GetParam().cycle.size(); ++step) {
        pressKey(window.widget()->focusWidget(), Qt::Key_Tab);
        visited << focusedControl(window);
    }
    EXPECT_EQ(visited, GetParam().cycle + QStringList{GetParam().cycle.first()});
}

// Course 1 has no syou(1) in its cycle, as its remainder box is hidden at load.
INSTANTIATE_TEST_SUITE_P(Drill, TabOrder,
    ::testing::Values(TabCase{2, {"syou(0)", "syou(1)", "Command1", "Command2", "Command3"}},
        TabCase{1, {"syou(0)", "Command1", "Command2", "Command3"}}),
    [](const ::testing::TestParamInfo<TabCase>& info) { return "Course" + std::to_string(info.param.course); });

TEST_F(DrillTest, MascotFrameShowsTheNameOfTheMascotAsItsTip)
{
    prepare(2, {});
    QWidget* w = window.widget();
    const QPoint inFrame = window.Image1.pixelRect().center();
    // A tool tip help event at the centre of the mascot's frame, sent to the window as a hover
    // would send it.
    QHelpEvent help(QEvent::ToolTip, inFrame, w->mapToGlobal(inFrame));
    QApplication::sendEvent(w, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8(window.Image1.design().toolTip));
    // Hides the tip so it does not linger into later tests.
    QToolTip::hideText();
}

TEST_F(DrillTest, GrabShowsTheLayoutAtItsTellingPixels)
{
    prepare(2, {FiftyEightByNine, TwentySevenByFive});
    const QImage atLoad = window.widget()->grab().toImage();
    QImage ringsShown;
    // At the end of the third blink step both rings are shown for the second
    // time; the mascot rests on the closed mouth of her talking frames.
    time.at(800, [&] {
        typeText(window.syou(0), "6");
        typeText(window.syou(1), "4");
        click(window.Command1);
    });
    // The right answer at 800 starts the blinks: shown at 800, hidden at 900, shown at 1000. So
    // 1050 falls inside the second showing.
    time.at(1050, [&] { ringsShown = window.widget()->grab().toImage(); });
    runDrill();
    ASSERT_EQ(ringsShown.size(), QSize(479, 274));

    for (const QImage* image : std::initializer_list<const QImage*>{&atLoad, &ringsShown}) {
        EXPECT_EQ(at(*image, 2, 2), BackColour);
        EXPECT_EQ(at(*image, 476, 270), BackColour);
        EXPECT_EQ(at(*image, 9, 9), 0xFFC0C0u) << "the pink heading";
        EXPECT_EQ(at(*image, 296, 145), 0x000000u) << "the bubble's right edge below the tail";
        EXPECT_EQ(at(*image, 296, 130), BackColour) << "Line3 opens the bubble where the tail joins it";
        EXPECT_EQ(at(*image, 304, 128), 0x000000u) << "the upper edge of the tail";
        EXPECT_EQ(at(*image, 312, 200), 0x808080u) << "the mascot's sunken frame";
        // The bottom eight rows, 266 to 273, must be back colour across the full width.
        for (int y = 266; y < 274; ++y)
            for (int x = 0; x < 479; ++x)
                ASSERT_EQ(at(*image, x, y), BackColour) << "nothing of the frame stores shows, at " << x << "," << y;
    }
    EXPECT_EQ(at(atLoad, 250, 76), BackColour) << "the rings are hidden at load";
    EXPECT_EQ(at(atLoad, 390, 190), BackColour) << "the mascot's frame is empty until she first talks";
    EXPECT_EQ(at(ringsShown, 250, 76), 0xFF0000u) << "the ring round the quotient box";
    EXPECT_EQ(at(ringsShown, 470, 76), 0xFF0000u) << "the ring round the remainder box";
    EXPECT_EQ(at(ringsShown, 312, 112), 0xFF0000u) << "a ring lies over the top of the mascot's frame";

    // The closed talk frame at scale 1. Its 150 by 150 pixels are checked in the grab at offset
    // (314, 114).
    const QImage frame = LoadPicture("MainGamen.Image2(2)", 1.0).pixmap.toImage();
    ASSERT_EQ(frame.size(), QSize(150, 150));
    for (const QPoint p : {QPoint(10, 40), QPoint(149, 0), QPoint(75, 75), QPoint(0, 149), QPoint(149, 149)})
        EXPECT_EQ(at(ringsShown, 314 + p.x(), 114 + p.y()), frame.pixel(p) & 0xFFFFFF)
            << "the frame fills the sunken box exactly, at " << p.x() << "," << p.y();
}

// What an input method composes ("１" of the Japanese input method, waiting
// for Enter) is marked inside the box; once committed it looks as if typed.
TEST_F(DrillTest, ComposingTextIsMarkedInsideTheAnswerBoxAndCommittedTextIsNot)
{
    prepare(2, {FiftyEightByNine});
    QWidget* box = window.syou(0).widget();
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    const QString one = QStringLiteral("１");
    // One underline format over the whole preedit, and the cursor placed after it.
    QInputMethodEvent composing(one,
        {{QInputMethodEvent::TextFormat, 0, int(one.size()), underlined},
            {QInputMethodEvent::Cursor, int(one.size()), 1, {}}});
    QApplication::sendEvent(box, &composing);
    const QImage whileComposing = box->grab().toImage();
    EXPECT_EQ(window.syou(0).Text(), QString()) << "composing text is no answer yet";

    // An event with only a commit string ends the composing and inserts the digit as text.
    QInputMethodEvent commit;
    commit.setCommitString(one);
    QApplication::sendEvent(box, &commit);
    box->clearFocus(); // no cursor in either box
    const QImage committed = box->grab().toImage();
    EXPECT_EQ(window.syou(0).Text(), one);

    // The same digit set into the other answer box gives a reference drawn without any input
    // method.
    window.syou(1).setText(one);
    EXPECT_EQ(window.syou(1).widget()->grab().toImage(), committed) << "committed text looks as typed text";

    // The mark: a line in the text colour under the digit, inside the box's border.
    const QRect inner = box->rect().adjusted(2, 2, -2, -2);
    int markedRows = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        int differing = 0;
        for (int x = inner.left(); x <= inner.right(); ++x)
            differing += (whileComposing.pixel(x, y) != committed.pixel(x, y));
        // A row counts as marked when the differing pixels number at least half the digit's
        // advance, for example 6 in a 12 pixel advance.
        if (differing >= box->fontMetrics().horizontalAdvance(one) / 2)
            ++markedRows;
    }
    EXPECT_GE(markedRows, 2) << "a line at least two pixels thick, as wide as half the digit or more";
}

} // namespace
