// The demo window as it is built and painted: its borderless black client
// area, the controls front to back, the frame stores out of sight, the
// word-mark's strokes letter by letter, and the pixels on the screen while
// the demo runs.

#include "DemoSupport.h"

#include "support/ExpectedTimelines.h"
#include "support/Screen.h"
#include "toolkit/Resources.h"
#include "toolkit/Runtime.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

using namespace fuwapomu;
using namespace fuwapomu::test;

namespace {

struct Box {
    // A bounding box in twips, each edge included.
    int left, top, right, bottom; // twips, edges included
};

// A letter of the word-mark: its strokes Line1(first) to Line1(last), their colour, and the box
// they should fill.
struct LetterCase {
    const char* letter;
    int first, last;
    QRgb colour;
    Box box;
};

// The six letters of "Tonbot", left to right.
const LetterCase Letters[] = {
    {"T", 1, 2, 0x00FFFF, {1080, 360, 1560, 1320}},
    {"o", 3, 6, 0x00FF00, {1320, 360, 2160, 1320}},
    {"n", 7, 9, 0xFFFFFF, {1920, 360, 3840, 1320}},
    {"b", 10, 13, 0xFF0000, {2160, 480, 2640, 1320}},
    {"o", 14, 17, 0xFF00FF, {2520, 480, 3720, 1320}},
    {"t", 18, 19, 0xFFFF00, {3000, 600, 3480, 1320}},
};

// The y in twips on which every letter's lowest point lies.
constexpr int Baseline = 1320;
// The word-mark is drawn with Line1(1) to Line1(19).
constexpr int StrokeCount = 19;

const ControlDesign& lineDesign(int index) { return Demoform::instance().Line1(index).design(); }

// A Line's design keeps its two ends as (left, top) and (width, height), so the min and max of
// both x and both y give the box. One stroke from (1320, 1320) to (1560, 360) alone yields
// 1320..1560 by 360..1320.
Box boxOf(const LetterCase& l)
{
    // Starts inverted so the first stroke sets every edge. An empty range would return these
    // extremes.
    Box b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = l.first; i <= l.last; ++i) {
        const ControlDesign& s = lineDesign(i);
        b.left = std::min({b.left, s.left, s.width});
        b.right = std::max({b.right, s.left, s.width});
        b.top = std::min({b.top, s.top, s.height});
        b.bottom = std::max({b.bottom, s.top, s.height});
    }
    return b;
}

// Unloads the window whatever a test left, also after a failed assertion.
class DemoformLayout : public DemoTest { };

TEST_F(DemoformLayout, ABorderlessBlackWindowOf280By104PixelsWithItsIcon)
{
    VirtualTime t;
    RecordingSound sound;
    demo.Load();
    QWidget* w = demo.widget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), designedClientSize(demo));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint) << "no title bar, no close box";
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "it cannot be resized";
    EXPECT_EQ(w->windowTitle(), demo.caption());
    EXPECT_FALSE(w->windowIcon().isNull());
    // Only the low 24 bits, the colour, are compared.
    EXPECT_EQ(demo.BackColor() & 0xFFFFFF, 0x000000u);
}

// controls() lists front to back: the frame stores from 7 down, the two labels, the strokes from
// 19 down, and then store 0 and the stage at the back.
TEST_F(DemoformLayout, ControlsFrontToBack)
{
    QStringList names;
    for (const auto& c : Demoform::instance().controls())
        names << c->name();
    QStringList expected;
    for (int i = 7; i >= 1; --i)
        expected << QStringLiteral("Image2(%1)").arg(i);
    expected << "Label2"
             << "Label1";
    for (int i = StrokeCount; i >= 1; --i)
        expected << QStringLiteral("Line1(%1)").arg(i);
    expected << "Image2(0)"
             << "Image1";
    EXPECT_EQ(names, expected);
}

TEST_F(DemoformLayout, FrameStoresLieBelowTheClientAreaWithTheirPictures)
{
    struct Store {
        int index, widthPx, heightPx;
    };
    // Stores 0 to 4 are 50 px high and 5 to 7 are 100 px, the tall frames.
    const Store stores[]
        = {{0, 60, 50}, {1, 60, 50}, {2, 60, 50}, {3, 60, 50}, {4, 60, 50}, {5, 60, 100}, {6, 60, 100}, {7, 60, 100}};
    VirtualTime t;
    RecordingSound sound;
    demo.Show();
    for (const Store& s : stores) {
        const Image& store = demo.Image2(s.index);
        // A top below the client height puts the store out of sight while it stays visible.
        EXPECT_GT(store.pixelRect().top(), demo.widget()->height()) << "frame store " << s.index << " never shows";
        EXPECT_TRUE(store.Visible()) << "neither hidden nor disabled";
        EXPECT_EQ(store.picture().asset, QStringLiteral("Demoform.Image2(%1)").arg(s.index));
        EXPECT_EQ(store.picture().pixmap.deviceIndependentSize().toSize(), QSize(s.widthPx, s.heightPx)) << s.index;
    }
    const ControlDesign& stage = demo.Image1.design();
    // In twips. Left 120 is the 8 px at which the stage is seen, and its right edge is 1020.
    EXPECT_EQ(QRect(stage.left, stage.top, stage.width, stage.height), QRect(120, 0, 900, 1500));
    EXPECT_STREQ(stage.text, "") << "the stage holds no picture of its own";
}

TEST_F(DemoformLayout, TheYearAndTheEmptyLabel)
{
    const ControlDesign& year = demo.Label1.design();
    // In twips. At 15 twips a pixel this is the 216, 72, 57 by 20 px area where the screen test
    // counts green.
    EXPECT_EQ(QRect(year.left, year.top, year.width, year.height), QRect(3240, 1080, 855, 300));
    EXPECT_STREQ(year.text, "2005");
    EXPECT_STREQ(year.font.face, "ＭＳ Ｐ明朝");
    EXPECT_EQ(year.font.pixelSize, 19);
    EXPECT_TRUE(year.font.bold);
    EXPECT_FALSE(year.font.italic);
    EXPECT_EQ(year.foreColor, 0x00FF00);
    EXPECT_EQ(year.backColor, 0x000000);
    EXPECT_FALSE(year.transparent) << "opaque black on the black window";
    EXPECT_EQ(year.align, Align::Center);
    EXPECT_TRUE(year.visible) << "visible as stored: the Load event hides it";

    const ControlDesign& empty = demo.Label2.design();
    EXPECT_EQ(QRect(empty.left, empty.top, empty.width, empty.height), QRect(2400, 120, 1695, 255));
    EXPECT_STREQ(empty.text, "");
    EXPECT_STREQ(empty.font.face, "Times New Roman");
    EXPECT_EQ(empty.font.pixelSize, 13);
    EXPECT_TRUE(empty.font.bold && empty.font.italic);
    EXPECT_EQ(empty.foreColor, 0xFF8000);
    EXPECT_TRUE(empty.transparent);
    EXPECT_EQ(empty.align, Align::Right);
    EXPECT_FALSE(empty.visible);
}

void PrintTo(const LetterCase& l, std::ostream* os)
{
    *os << "Line1(" << l.first << ".." << l.last << ") " << l.letter;
}

class WordMarkLetter : public ::testing::TestWithParam<LetterCase> { };

TEST_P(WordMarkLetter, HasItsStrokesColourAndBoxAndStandsOnTheLine)
{
    const LetterCase& l = GetParam();
    for (int i = l.first; i <= l.last; ++i) {
        const ControlDesign& s = lineDesign(i);
        EXPECT_EQ(s.kind, ControlKind::Line);
        EXPECT_EQ(QRgb(s.foreColor), l.colour) << "Line1(" << i << ")";
        EXPECT_EQ(s.borderWidth, 1);
        EXPECT_FALSE(s.xorPen);
        EXPECT_TRUE(s.visible) << "visible as stored: the Load event hides them";
    }
    const Box b = boxOf(l);
    EXPECT_EQ(b.left, l.box.left) << l.letter;
    EXPECT_EQ(b.right, l.box.right) << l.letter;
    EXPECT_EQ(b.top, l.box.top) << l.letter;
    EXPECT_EQ(b.bottom, Baseline) << l.letter << " stands on the line";
}

INSTANTIATE_TEST_SUITE_P(
    Tonbot, WordMarkLetter, ::testing::ValuesIn(Letters), [](const ::testing::TestParamInfo<LetterCase>& info) {
        // The index comes first because "o" occurs twice: "2o" and "5o".
        return std::to_string(info.index + 1) + info.param.letter;
    });

// Finds the letter whose stroke range holds index. For a stray index it records a failure and
// returns the T, so the caller can go on.
const LetterCase& letterOf(int index)
{
    for (const LetterCase& l : Letters)
        if (index >= l.first && index <= l.last)
            return l;
    ADD_FAILURE() << "Line1(" << index << ") belongs to no letter";
    return Letters[0];
}

// Distance in twips from point (px, py) to the stroke, squared.
long long distanceSquared(const ControlDesign& s, int px, int py)
{
    // Projects the point onto the stroke, clamping t to its ends; a zero-length stroke gives the
    // distance to its point. Stroke (0,0)-(30,0) and point (45,15): t = 1350/900 = 1.5, clamped to
    // 1, giving (-15)² + (-15)² = 450.
    const double dx = s.width - s.left, dy = s.height - s.top;
    const double length = dx * dx + dy * dy;
    const double t = length == 0 ? 0 : std::clamp(((px - s.left) * dx + (py - s.top) * dy) / length, 0.0, 1.0);
    const double ex = s.left + t * dx - px, ey = s.top + t * dy - py;
    return std::llround(ex * ex + ey * ey);
}

TEST(WordMark, NineteenStrokesOfWholePixelsLeaningLikeItalics)
{
    ASSERT_EQ(Demoform::instance().Line1.members().size(), std::size_t(StrokeCount));
    for (int i = 1; i <= StrokeCount; ++i) {
        const ControlDesign& s = lineDesign(i);
        // Whole pixels: each end coordinate is a multiple of TwipsPerPixel.
        for (int v : {s.left, s.top, s.width, s.height})
            EXPECT_EQ(v % TwipsPerPixel, 0) << "Line1(" << i << ")";
        if (s.top == s.height)
            continue; // a horizontal stroke
        // Any other stroke climbs to the right with the slant of the letters.
        const bool firstIsLower = s.top > s.height;
        const int x0 = firstIsLower ? s.left : s.width, y0 = firstIsLower ? s.top : s.height;
        const int x1 = firstIsLower ? s.width : s.left, y1 = firstIsLower ? s.height : s.top;
        const int rise = y0 - y1, run = x1 - x0;
        EXPECT_GT(rise, 0) << "Line1(" << i << ")";
        // The run per rise lies between 1/4 and 1/3. A rise of 960 over 240 meets the first bound
        // exactly, and 720 over 240 meets the second.
        EXPECT_GE(run * 960, 240 * rise) << "Line1(" << i << ") leans less than the letters";
        EXPECT_LE(run * 720, 240 * rise) << "Line1(" << i << ") leans more than the letters";
        if (y0 == Baseline) {
            // One that rises from the line climbs 720 to 960 over 240.
            EXPECT_EQ(run, 240) << "Line1(" << i << ")";
            EXPECT_GE(rise, 720) << "Line1(" << i << ")";
            EXPECT_LE(rise, 960) << "Line1(" << i << ")";
            continue;
        }
        // One that does not is part of its letter's outline: both its ends
        // meet, within a pixel, another stroke of the same letter.
        const LetterCase& letter = letterOf(i);
        for (const auto& [px, py] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
            bool joined = false;
            for (int j = letter.first; j <= letter.last; ++j)
                joined
                    = joined || (j != i && distanceSquared(lineDesign(j), px, py) <= 2 * TwipsPerPixel * TwipsPerPixel);
            EXPECT_TRUE(joined) << "Line1(" << i << ") ends at " << px << "," << py
                                << " on no other stroke of its letter";
        }
    }
}

// A b whose bowl reaches nearly to the top of its stem reads as a box: the
// stem rises clear above the bowl.
TEST(WordMark, TheStemOfTheBRisesClearAboveItsBowl)
{
    const LetterCase& b = Letters[3];
    ASSERT_STREQ(b.letter, "b");
    int bowlTop = Baseline;
    for (int i = b.first; i <= b.last; ++i) {
        const ControlDesign& s = lineDesign(i);
        // A horizontal stroke above the line is taken as the top of the bowl. The highest one
        // counts.
        if (s.top == s.height && s.top != Baseline)
            bowlTop = std::min(bowlTop, s.top);
    }
    ASSERT_LT(bowlTop, Baseline) << "the b has a bowl";
    // The b's height is 1320 - 480 = 840 twips, so the bowl's top must lie 210 to 420 twips below
    // the stem's top.
    EXPECT_GE(bowlTop - b.box.top, (Baseline - b.box.top) / 4) << "the stem's part above the bowl, in twips";
    EXPECT_LE(bowlTop - b.box.top, (Baseline - b.box.top) / 2) << "the bowl is at least half the letter's height";
}

TEST(WordMark, LettersStandLeftToRightRightOfTheStage)
{
    for (size_t k = 1; k < std::size(Letters); ++k) {
        const Box a = boxOf(Letters[k - 1]), b = boxOf(Letters[k]);
        EXPECT_LT(a.left, b.left) << "letter " << k + 1;
        // Each letter starts right of the previous one's left edge, but before its right edge.
        EXPECT_LT(b.left, a.right) << "with the slant, neighbouring boxes overlap: letter " << k + 1;
    }
    for (int i = 1; i <= StrokeCount; ++i) {
        const ControlDesign& s = lineDesign(i);
        // 1080 is 60 twips, four pixels, right of the stage's right edge.
        EXPECT_GE(std::min(s.left, s.width), 1080) << "Line1(" << i << ") is clear of the stage, right edge 1020";
        EXPECT_LE(std::max(s.left, s.width), 3840);
        EXPECT_GE(std::min(s.top, s.height), 360);
    }
}

// What the screen shows at a moment of the demo, pixel by pixel.
// A probe at a moment between two steps runs in the next event processing,
// which comes before any later step: it sees every step due by then.
struct ScreenCase {
    int at; // the probe's time
    QRgb background; // the window's colour then
    int letters; // letters revealed
    bool year;
};

ScreenCase at(int ms)
{
    // Background is the last colour in table order whose time has come. Letters counts each letter
    // due by ms, and the year shows from DemoLabelsMs on.
    ScreenCase c{ms, 0x000000, 0, ms >= expected::DemoLabelsMs};
    for (const auto& colour : expected::DemoColours)
        if (colour.ms <= ms)
            c.background = colour.rgb;
    for (const auto& letter : expected::DemoLetters)
        c.letters += letter.ms <= ms;
    return c;
}

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.at << " ms"; }

class DemoScreen : public DemoTest, public ::testing::WithParamInterface<ScreenCase> { };

TEST_P(DemoScreen, ShowsTheStageTheRevealedLettersAndNothingElse)
{
    const ScreenCase& c = GetParam();
    VirtualTime t;
    RecordingSound sound;
    QImage shot;
    QRect stage;
    QString frameAsset;
    bool yearShown = false;
    t.at(c.at, [&] {
        // Grabs the window as painted at the probe's moment, with the stage's place and frame at
        // that same moment.
        shot = demo.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        stage = demo.Image1.pixelRect();
        frameAsset = demo.Image1.picture().asset;
        yearShown = demo.Label1.Visible();
    });
    demo.Show();
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(280, 104));
    EXPECT_EQ(yearShown, c.year);

    // Loaded at scale 1.0 so that its pixels line up with the stage's pixels in the shot.
    const QImage frame = LoadPicture(frameAsset, 1.0).pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    const QRect yearRect(216, 72, 57, 20);
    std::map<QRgb, int> strokePixels;
    int frameMismatches = 0, strays = 0, yearGreen = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Drops alpha so only the colour is compared.
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            if (stage.contains(x, y)) {
                // Stage pixels must equal the frame's pixel at the same offset within the stage.
                frameMismatches += p != (frame.pixel(x - stage.left(), y - stage.top()) & 0xFFFFFF);
                continue;
            }
            if (c.year && yearRect.contains(x, y)) {
                yearGreen += p == 0x00FF00;
                continue;
            }
            if (p == c.background)
                continue;
            bool onItsLetter = false;
            for (int k = 0; k < c.letters; ++k) {
                const Box& b = Letters[k].box;
                // The letter's box is converted to pixels by dividing its twips. QRect built from
                // two points includes both, so the 1320 edge reaches row 88.
                const QRect pixelBox(QPoint(b.left / TwipsPerPixel, b.top / TwipsPerPixel),
                    QPoint(b.right / TwipsPerPixel, b.bottom / TwipsPerPixel));
                onItsLetter = onItsLetter || (p == Letters[k].colour && pixelBox.contains(x, y));
            }
            if (onItsLetter)
                ++strokePixels[p];
            else
                ++strays;
        }
    EXPECT_EQ(frameMismatches, 0) << "the stage shows " << frameAsset.toStdString() << " at its own size";
    EXPECT_EQ(strays, 0) << "pixels neither background, stage, year nor a revealed letter inside its box";
    for (int k = 0; k < c.letters; ++k) {
        // A letter in the background's colour cannot be told from it, so its strokes are not
        // counted then.
        if (Letters[k].colour != c.background) {
            EXPECT_GE(strokePixels[Letters[k].colour], 40) << "letter " << k + 1 << " is drawn";
        }
    }
    if (c.year) {
        EXPECT_GE(yearGreen, 30) << "the year is written";
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoScreen,
    ::testing::Values(
        at(500), at(1150), at(1450), at(2060), at(2300), at(2400), at(3000), at(3200), at(3400), at(5800)),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return "At" + std::to_string(info.param.at); });

} // namespace
