/*
 * Lays out the drill window from a table of controls and binds named members to them. The
 * constructor looks each member up by its table name: single for one control, array for the
 * indexed names syou, Shape2, kazu and Image2. The buttons and the Enter key only set the shared
 * ButtonCode; the drill loop waits for that value and does all the work. Closing the window other
 * than by the program's own unload calls End. One instance is made on first use and is never
 * destroyed.
 */
#include "drill/MainGamen.h"

#include "app/FuwaPomu.h"
#include "toolkit/Runtime.h"

#include <QWidget>

namespace fuwapomu {

namespace {
// The client colour 0xFFFFC0 is also Line3's colour, which is how that line hides part of the
// speech bubble's outline.
const FormDesign Window = {
    .name = "MainGamen",
    .caption = "ふわりんぴ～ぴ / ぽむぽむ",
    .clientWidth = 7185,
    .clientHeight = 4110,
    .backColor = 0xFFFFC0,
    .border = BorderStyle::FixedSingle,
    .icon = "MainGamen.Icon",
};

// Every font in the control table uses this face.
constexpr const char* Gothic = "ＭＳ Ｐゴシック";
// Both answer rings use it as their line and fill colour.
constexpr Color Red = 0xFF0000;

// Front to back. The rings lie in front of every painted control they overlap;
// Line3, in the window's colour, must lie in front of Shape1 to open the
// bubble's outline where the tail joins it.
// The layout table keeps one control to a row or two.
// clang-format off
const ControlDesign Controls[] = {
    {.kind = ControlKind::CommandButton, .name = "Command3", .left = 6360, .top = 120, .width = 735, .height = 375,
     .text = "終わり", .tabIndex = 12},
    {.kind = ControlKind::CommandButton, .name = "Command2", .left = 3720, .top = 120, .width = 975, .height = 375,
     .text = "ヒント", .tabIndex = 10},
    {.kind = ControlKind::CommandButton, .name = "Command1", .left = 4920, .top = 120, .width = 1095, .height = 375,
     .text = "答える", .tabIndex = 9},
    {.kind = ControlKind::TextBox, .name = "syou", .index = 1, .left = 6000, .top = 720, .width = 975, .height = 735,
     .font = {Gothic, 48}, .tabIndex = 7, .accessibleName = "あまり"},
    {.kind = ControlKind::TextBox, .name = "syou", .index = 0, .left = 3840, .top = 720, .width = 975, .height = 735,
     .font = {Gothic, 48}, .tabIndex = 5, .accessibleName = "商"},
    {.kind = ControlKind::Shape, .name = "Shape2", .index = 1, .left = 5760, .top = 480, .width = 1335, .height = 1335,
     .foreColor = Red, .backColor = Red, .visible = false, .shape = ShapeKind::Circle, .borderWidth = 5,
     .overlaps = "*"},
    {.kind = ControlKind::Shape, .name = "Shape2", .index = 0, .left = 3720, .top = 480, .width = 1335, .height = 1335,
     .foreColor = Red, .backColor = Red, .visible = false, .shape = ShapeKind::Circle, .borderWidth = 5,
     .overlaps = "*"},
    {.kind = ControlKind::Label, .name = "PiPiSerif", .left = 240, .top = 1800, .width = 4215, .height = 495,
     .text = "んこ", .font = {Gothic, 24}, .transparent = true, .tabIndex = 11, .overlaps = "Shape1"},
    {.kind = ControlKind::Line, .name = "Line3", .left = 4440, .top = 1800, .width = 4440, .height = 2040,
     .foreColor = 0xFFFFC0},
    {.kind = ControlKind::Line, .name = "Line2", .left = 4440, .top = 2040, .width = 4680, .height = 2040},
    {.kind = ControlKind::Line, .name = "Line1", .left = 4440, .top = 1800, .width = 4680, .height = 2040},
    {.kind = ControlKind::Shape, .name = "Shape1", .left = 120, .top = 1680, .width = 4335, .height = 735,
     .shape = ShapeKind::RoundedRectangle},
    {.kind = ControlKind::Label, .name = "PiPihint", .left = 120, .top = 2520, .width = 4335, .height = 1455,
     .font = {Gothic, 19}, .visible = false, .transparent = true, .tabIndex = 8},
    {.kind = ControlKind::Label, .name = "Label3", .left = 4920, .top = 960, .width = 975, .height = 495,
     .text = "あまり", .font = {Gothic, 21, true}, .foreColor = 0x800080, .transparent = true, .align = Align::Center,
     .tabIndex = 6},
    {.kind = ControlKind::Label, .name = "Label2", .index = 1, .left = 3120, .top = 840, .width = 615, .height = 495,
     .text = "＝", .font = {Gothic, 32, true}, .foreColor = 0x804040, .transparent = true, .tabIndex = 4},
    {.kind = ControlKind::Label, .name = "Label2", .index = 0, .left = 1320, .top = 840, .width = 615, .height = 495,
     .text = "÷", .font = {Gothic, 32, true}, .foreColor = 0x804040, .transparent = true, .tabIndex = 3},
    {.kind = ControlKind::Label, .name = "kazu", .index = 1, .left = 2040, .top = 840, .width = 975, .height = 735,
     .font = {Gothic, 37, true}, .foreColor = 0x008000, .transparent = true, .align = Align::Center, .tabIndex = 2},
    {.kind = ControlKind::Label, .name = "kazu", .index = 0, .left = 240, .top = 840, .width = 975, .height = 735,
     .font = {Gothic, 37, true}, .foreColor = 0x0000C0, .transparent = true, .align = Align::Center, .tabIndex = 1},
    // The frame stores lie below the client area, so the child never sees them.
    {.kind = ControlKind::Image, .name = "Image2", .index = 3, .left = 3120, .top = 4320, .width = 2250,
     .height = 2250, .text = "MainGamen.Image2(3)", .outsideWindow = true},
    {.kind = ControlKind::Image, .name = "Image2", .index = 2, .left = 2280, .top = 4560, .width = 2250,
     .height = 2250, .text = "MainGamen.Image2(2)", .outsideWindow = true},
    {.kind = ControlKind::Image, .name = "Image2", .index = 1, .left = 1080, .top = 4440, .width = 2250,
     .height = 2250, .text = "MainGamen.Image2(1)", .outsideWindow = true},
    {.kind = ControlKind::Image, .name = "Image2", .index = 0, .left = 120, .top = 4200, .width = 2250,
     .height = 2250, .text = "MainGamen.Image2(0)", .outsideWindow = true},
    {.kind = ControlKind::Image, .name = "Image1", .left = 4680, .top = 1680, .width = 2310, .height = 2310,
     .sunkenBorder = true, .toolTip = "ぴ～ぴ～。", .accessibleName = "ぴ～ぴ"},
    {.kind = ControlKind::Label, .name = "Label1", .left = 120, .top = 120, .width = 855, .height = 375,
     .text = "問題", .font = {Gothic, 19, true}, .backColor = 0xFFC0C0, .align = Align::Center, .tabIndex = 0},
};
// clang-format on
} // namespace

// The form and its controls are built on the first call, so layout and wiring happen once, however
// often the drill is shown.
MainGamen& MainGamen::instance()
{
    // Lives as long as the program, which ends without running destructors.
    static MainGamen* const form = new MainGamen;
    return *form;
}

// Form builds every control from the table first. Only then can the members below find their
// controls by name.
MainGamen::MainGamen()
    : Form(Window, Controls),
      Command1(single<CommandButton>("Command1")),
      Command2(single<CommandButton>("Command2")),
      Command3(single<CommandButton>("Command3")),
      syou(array<TextBox>("syou")),
      Shape2(array<Shape>("Shape2")),
      PiPiSerif(single<Label>("PiPiSerif")),
      PiPihint(single<Label>("PiPihint")),
      Label3(single<Label>("Label3")),
      kazu(array<Label>("kazu")),
      Image2(array<Image>("Image2")),
      Image1(single<Image>("Image1"))
{
    // By their captions in the table, Command1 answers, Command2 asks for a hint and Command3 ends
    // the drill.
    Command1.onClick([this] { Command1_Click(); });
    Command2.onClick([this] { Command2_Click(); });
    Command3.onClick([this] { Command3_Click(); });
    // Each answer box passes its own index to one shared handler, so the quotient box and the
    // remainder box behave alike.
    for (TextBox* box : syou.members())
        box->onKeyPress([this, box](qint16& KeyAscii) { syou_KeyPress(box->Index(), KeyAscii); });
}

// The click handlers only record the command. RunDrill reads it once WaitUntil returns, then reads
// the boxes and reacts.
void MainGamen::Command1_Click() { ButtonCode = ButtonCodes::Answer; }

void MainGamen::Command2_Click() { ButtonCode = ButtonCodes::Hint; }

void MainGamen::Command3_Click() { ButtonCode = ButtonCodes::End; }

// Enter in either box counts as the answer button. Enter is replaced by KeyAsciiDiscard so the box
// does not take it. Every other key goes through unchanged.
void MainGamen::syou_KeyPress(qint16, qint16& KeyAscii)
{
    if (KeyAscii == KeyAsciiEnter) {
        KeyAscii = KeyAsciiDiscard;
        ButtonCode = ButtonCodes::Answer;
    }
}

// The Cancel argument is never set, so the unload itself is not refused here. Any close by the
// child leads to End instead.
void MainGamen::Form_QueryUnload(qint16&, qint16 UnloadMode)
{
    // Only the program's own unload after a drill lets the program go on.
    if (UnloadMode != CloseReason::Program)
        End();
}

} // namespace fuwapomu
