// The course selection window as a table of its controls, and its handlers:
// the greeting, the confirmation of a choice and the goodbye.
#include "selection/SentakuGamen.h"

#include "app/Aloud.h"
#include "app/FuwaPomu.h"
#include "drill/Courses.h"
#include "toolkit/Accessible.h"
#include "toolkit/Runtime.h"

#include <QWidget>
#include <algorithm>
#include <array>

namespace fuwapomu {

namespace {
const FormDesign Window = {
    .name = "SentakuGamen",
    .caption = "ふわりん ぴ～ぴ / ぽむぽむ",
    .clientWidth = 8070,
    .clientHeight = 5385,
    .backColor = 0xFFE0C0,
    .border = BorderStyle::FixedSingle,
    .icon = "SentakuGamen.Icon",
};

constexpr FontDesign ButtonFont = {"ＭＳ Ｐゴシック", 21, true};

// The course buttons, one for each course in the table, from the top down.
// Three stand 345 twips apart; more stand closer, and further down, so that
// all of them keep the height their two-line captions need and stay inside
// the window.
constexpr int CourseButtonsTop = 1800, CourseButtonsLowestBottom = 5265;
constexpr int CourseButtonHeight = 735, DesignedCourseButtonGap = 345, NarrowestCourseButtonGap = 120;

constexpr int courseButtonPitch()
{
    const int n = int(CourseCount);
    if (n < 2)
        return 0;
    const int room = CourseButtonsLowestBottom - CourseButtonsTop - CourseButtonHeight;
    const int pitch = std::min(CourseButtonHeight + DesignedCourseButtonGap, room / (n - 1));
    return pitch / TwipsPerPixel * TwipsPerPixel;
}
static_assert(CourseCount < 2 || courseButtonPitch() - CourseButtonHeight >= NarrowestCourseButtonGap,
    "the course buttons no longer fit the selection window");

constexpr ControlDesign courseButton(qsizetype index)
{
    return {.kind = ControlKind::CommandButton,
        .name = "Command1",
        .index = int(index),
        .left = 3840,
        .top = CourseButtonsTop + int(index) * courseButtonPitch(),
        .width = 3855,
        .height = CourseButtonHeight,
        .text = Courses[index].caption,
        .font = ButtonFont,
        .tabIndex = 1 + int(index)};
}

// The layout table keeps one control to a row or two.
// clang-format off
constexpr ControlDesign FrontControls[] = {
    // Lies over the portrait's open mouth with a closed one.
    {.kind = ControlKind::PictureBox, .name = "Picture1", .left = 1000, .top = 2950, .width = 975, .height = 350,
     .text = "SentakuGamen.Picture1", .foreColor = SystemColor::WindowText, .backColor = SystemColor::Window,
     .visible = false, .tabIndex = 1 + int(CourseCount), .overlaps = "Image1"},
};
// The course buttons come here, the last course in front.
constexpr ControlDesign BackControls[] = {
    // Exclusive-or in the window's colour turns the bubble's black outline
    // between the feet of the tail into the window's colour, so bubble and
    // tail read as one outline; it must lie in front of Shape1 to do so.
    {.kind = ControlKind::Line, .name = "Line3", .left = 2900, .top = 1320, .width = 3120, .height = 1320,
     .foreColor = 0xFFE0C0, .xorPen = true},
    {.kind = ControlKind::Line, .name = "Line2", .left = 2760, .top = 1920, .width = 3120, .height = 1320},
    {.kind = ControlKind::Line, .name = "Line1", .left = 2880, .top = 1320, .width = 2760, .height = 1920},
    // The speech bubble holds the greeting and touches the portrait's shoulder.
    {.kind = ControlKind::Shape, .name = "Shape1", .left = 2760, .top = 120, .width = 5055, .height = 1215,
     .shape = ShapeKind::RoundedRectangle, .overlaps = "Label1 Image1"},
    // Runs 5 pixels past the bottom edge: the lowest rows of the portrait are cut off.
    {.kind = ControlKind::Image, .name = "Image1", .left = 0, .top = 960, .width = 3615, .height = 4500,
     .text = "SentakuGamen.Image1", .toolTip = "私はぴ～ぴ～。小学4年生の女の子です。",
     .accessibleName = "ぴ～ぴ", .overlaps = "Label1", .outsideWindow = true},
    {.kind = ControlKind::Label, .name = "Label1", .left = 2880, .top = 120, .width = 4815, .height = 1215,
     .font = {"ＭＳ Ｐゴシック", 19, true}, .transparent = true, .tabIndex = 0},
};
// clang-format on

constexpr auto Controls = [] {
    std::array<ControlDesign, std::size(FrontControls) + CourseCount + std::size(BackControls)> rows{};
    auto row = rows.begin();
    for (const ControlDesign& c : FrontControls)
        *row++ = c;
    for (qsizetype i = CourseCount; i-- > 0;)
        *row++ = courseButton(i);
    for (const ControlDesign& c : BackControls)
        *row++ = c;
    return rows;
}();

// The mouth opens and closes four times, a change every 100 ms.
constexpr int MouthChanges = 8;
constexpr quint32 MouthChangeMs = 100;
// The confirmation stays about 1.5 s, processing events every 50 ms.
constexpr int ConfirmationPauses = 30;
constexpr quint32 ConfirmationPauseMs = 50;
constexpr quint32 GoodbyeMs = 500;

void disableCourseButtons(const ControlArray<CommandButton>& Command1)
{
    for (qsizetype index = 0; index < CourseCount; ++index)
        Command1(int(index)).setEnabled(false);
}
} // namespace

SentakuGamen& SentakuGamen::instance()
{
    // Lives as long as the program, which ends without running destructors.
    static SentakuGamen* form = new SentakuGamen;
    return *form;
}

SentakuGamen::SentakuGamen()
    : Form(Window, Controls),
      Command1(array<CommandButton>("Command1")),
      Label1(single<Label>("Label1")),
      Picture1(single<PictureBox>("Picture1"))
{
    for (CommandButton* b : Command1.members())
        b->onClick([this, b] { Command1_Click(b->Index()); });
}

void SentakuGamen::BlinkMouth()
{
    for (int i = 0; i < MouthChanges; ++i) {
        Picture1.setVisible(!Picture1.Visible());
        Pause(MouthChangeMs);
    }
}

void SentakuGamen::Form_Load() { CentreOnScreen(*this); }

void SentakuGamen::Command1_Click(qint16 Index)
{
    disableCourseButtons(Command1);
    Label1.setCaption(Command1(Index).Caption() + SelectionSays::ChoiceEnding);
    Announce(widget(), Aloud(Label1.Caption()));
    BlinkMouth();
    // A choice made during the greeting interrupts its blinking half-way.
    Picture1.setVisible(false);
    CourseNo = Courses[Index].number;
    for (int i = 0; i < ConfirmationPauses; ++i)
        Pause(ConfirmationPauseMs);
    Unload();
}

void SentakuGamen::Form_QueryUnload(qint16&, qint16 UnloadMode)
{
    if (UnloadMode == CloseReason::Program)
        return;
    disableCourseButtons(Command1);
    Label1.setCaption(SelectionSays::Goodbye);
    Announce(widget(), Aloud(SelectionSays::Goodbye));
    BlinkMouth();
    Picture1.setVisible(false);
    Pause(GoodbyeMs);
    End();
}

void GreetOnSelection()
{
    SentakuGamen& window = SentakuGamen::instance();
    window.Label1.setCaption(SelectionSays::Greeting);
    Announce(window.widget(), Aloud(SelectionSays::Greeting));
    window.BlinkMouth();
}

} // namespace fuwapomu
