#include "demo/Demoform.h"

#include "app/FuwaPomu.h"
#include "toolkit/Runtime.h"
#include "toolkit/Sound.h"

#include <iterator>

namespace fuwapomu {

namespace {
const FormDesign Window = {
    .name = "Demoform",
    .caption = "Tonbot Opening Demo",
    .clientWidth = 4200,
    .clientHeight = 1560,
    .backColor = 0x000000,
    .border = BorderStyle::None,
    .icon = "Demoform.Icon",
};

// A letter of the word-mark: the members of Line1 that draw it, and its colour.
struct Letter {
    int first, last;
    Color colour;
};

// "T", "o", "n", "b", "o", "t", left to right.
constexpr Letter Letters[] = {
    {1, 2, 0x00FFFF},
    {3, 6, 0x00FF00},
    {7, 9, 0xFFFFFF},
    {10, 13, 0xFF0000},
    {14, 17, 0xFF00FF},
    {18, 19, 0xFFFF00},
};

struct Stroke {
    int x1, y1, x2, y2;
};

// Line1(1) to Line1(19) in twips. The letters stand on y = 1320 and lean like
// italics: every stroke that rises from that line moves 240 to the right, and
// the one stroke that does not, the right side of the b's bowl, leans the
// same way. The word-mark nests its letters: the first o's top runs on into
// the stem of the n, whose long arch spans b and o, and the second o holds
// the t. The b's bowl fills only its lower two thirds, so that the stem rises
// clear above it and the letter reads as a b, not a box; its right side stops
// a pixel above the line, where it meets the end of the bottom stroke. The
// year label, opaque and in front, covers the feet of the last two letters
// when it comes up at the end.
constexpr Stroke Strokes[] = {
    {1080, 360, 1560, 360}, // T: bar, stem
    {1080, 1320, 1320, 360},
    {1320, 1320, 1560, 360}, // o: left, top, right, bottom
    {1560, 360, 2160, 360},
    {1800, 1320, 2040, 360},
    {1320, 1320, 1800, 1320},
    {1920, 1320, 2160, 360}, // n: stem, arch, leg
    {2160, 360, 3840, 360},
    {3600, 1320, 3840, 360},
    {2160, 1320, 2400, 480}, // b: stem, then the bowl: top, right side, bottom
    {2325, 735, 2640, 735},
    {2640, 735, 2475, 1305},
    {2160, 1320, 2460, 1320},
    {2520, 1320, 2760, 480}, // o: left, top, right, bottom
    {2760, 480, 3720, 480},
    {3480, 1320, 3720, 480},
    {2520, 1320, 3480, 1320},
    {3000, 1320, 3240, 600}, // t: stem, bar
    {3060, 840, 3480, 840},
};
static_assert(std::size(Strokes) == 19);

constexpr Color strokeColour(int index)
{
    for (const Letter& l : Letters)
        if (index >= l.first && index <= l.last)
            return l.colour;
    return DefaultColor;
}

constexpr ControlDesign stroke(int index)
{
    const Stroke& s = Strokes[index - 1];
    return {.kind = ControlKind::Line,
        .name = "Line1",
        .index = index,
        .left = s.x1,
        .top = s.y1,
        .width = s.x2,
        .height = s.y2,
        .foreColor = strokeColour(index)};
}

constexpr ControlDesign frameStore(int index, int left, int top, int height, const char* asset)
{
    return {.kind = ControlKind::Image,
        .name = "Image2",
        .index = index,
        .left = left,
        .top = top,
        .width = 900,
        .height = height,
        .text = asset,
        .outsideWindow = true};
}

// Front to back. The frame stores lie below the client area and never show.
// The layout table keeps one control to a row or two.
// clang-format off
const ControlDesign Controls[] = {
    frameStore(7, 1680, 2880, 1500, "Demoform.Image2(7)"),
    frameStore(6, 960, 2880, 1500, "Demoform.Image2(6)"),
    frameStore(5, 240, 2880, 1500, "Demoform.Image2(5)"),
    frameStore(4, 3120, 1920, 750, "Demoform.Image2(4)"),
    frameStore(3, 2400, 1920, 750, "Demoform.Image2(3)"),
    frameStore(2, 1680, 1920, 750, "Demoform.Image2(2)"),
    frameStore(1, 960, 1920, 750, "Demoform.Image2(1)"),
    {.kind = ControlKind::Label, .name = "Label2", .left = 2400, .top = 120, .width = 1695, .height = 255,
     .font = {"Times New Roman", 13, true, true}, .foreColor = 0xFF8000, .visible = false, .transparent = true,
     .align = Align::Right},
    {.kind = ControlKind::Label, .name = "Label1", .left = 3240, .top = 1080, .width = 855, .height = 300,
     .text = "2005", .font = {"ＭＳ Ｐ明朝", 19, true}, .foreColor = 0x00FF00, .backColor = 0x000000,
     .align = Align::Center},
    stroke(19), stroke(18), stroke(17), stroke(16), stroke(15), stroke(14), stroke(13),
    stroke(12), stroke(11), stroke(10), stroke(9), stroke(8), stroke(7), stroke(6),
    stroke(5), stroke(4), stroke(3), stroke(2), stroke(1),
    frameStore(0, 240, 1920, 750, "Demoform.Image2(0)"),
    {.kind = ControlKind::Image, .name = "Image1", .left = 120, .top = 0, .width = 900, .height = 1500},
};
// clang-format on

constexpr int ShortFrameTop = 650;
constexpr int TallFrameTop = 0;
constexpr int StrokeCount = 19;
// The timeline's beat: most steps hold for one or more of these.
constexpr quint32 BeatMs = 100;
constexpr quint32 FlashStepMs = 40;
constexpr QRgb Black = 0x000000;
constexpr QRgb Grey = 0x111111; // the flash is n times this, n = 15, 13, ... 1
} // namespace

Demoform& Demoform::instance()
{
    // Lives as long as the program, which ends without running destructors.
    static Demoform* const form = new Demoform;
    return *form;
}

Demoform::Demoform()
    : Form(Window, Controls),
      Image1(single<Image>("Image1")),
      Image2(array<Image>("Image2")),
      Line1(array<Line>("Line1")),
      Label1(single<Label>("Label1")),
      Label2(single<Label>("Label2"))
{
}

void Demoform::Form_Load()
{
    DoEvents();
    CentreOnScreen(*this);
    Label1.setVisible(false);
    for (int i = 1; i <= StrokeCount; ++i)
        Line1(i).setVisible(false);
    Image1.setTop(ShortFrameTop);
    showFrame(0);
    if (NoPlayMode == False)
        sndPlaySound(QStringLiteral("TODEMO.WAV"), SND_ASYNC);
    Animation();
}

void Demoform::Animation()
{
    auto beats = [](int n) {
        for (int i = 0; i < n; ++i)
            Pause(BeatMs);
    };
    Show();
    beats(10);
    showFrame(1);
    beats(1);
    revealLetter(1);
    showFrame(0);
    beats(1);
    showFrame(1);
    // Two beats, not one of twice the length: events are seen half-way.
    beats(2);
    revealLetter(2);
    beats(3);
    showFrame(2);
    beats(1);
    showFrame(3);
    beats(1);
    showFrame(4);
    beats(1);
    showFrame(1);
    Pause(BeatMs / 2);
    revealLetter(3);
    // The girl is twice as tall as the creature: she stands on the same floor.
    Image1.setTop(TallFrameTop);
    showFrame(5);
    for (int n = 15; n >= 1; n -= 2) {
        setBackColor(QRgb(n * Grey));
        Pause(FlashStepMs);
    }
    revealLetter(4);
    setBackColor(Black);
    Pause(5 * BeatMs);
    revealLetter(5);
    showFrame(6);
    Pause(5 * BeatMs / 2);
    revealLetter(6);
    Pause(5 * BeatMs / 2);
    showFrame(7);
    Label1.setVisible(true);
    Label2.setVisible(true);
    beats(25);
}

void Demoform::Form_KeyDown(qint16 KeyCode, qint16 Shift)
{
    Q_UNUSED(KeyCode);
    if (Shift == 0)
        return;
    // Asking for a sound that need not exist, without the default sound, cuts the jingle off.
    sndPlaySound(QStringLiteral("Dummy.wav"), SND_ASYNC | SND_NODEFAULT);
    NoPlayMode = True;
}

void Demoform::showFrame(int frame) { Image1.setPicture(Image2(frame).picture()); }

void Demoform::revealLetter(int group)
{
    const Letter& letter = Letters[group - 1];
    for (int i = letter.first; i <= letter.last; ++i)
        Line1(i).setVisible(true);
}

} // namespace fuwapomu
