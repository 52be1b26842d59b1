/*
 * Reads the program's own form designs to find where each control lies, turns those twip positions
 * into screen pixels, and judges screenshots by counting pixels, checking probes and comparing
 * drawn pictures with the asset files. twipRectOf reads control rectangles from the SentakuGamen
 * and MainGamen singletons, OnScreen maps them through a window's client origin and scale factor,
 * and the pixel counters then read the mapped areas of a screenshot. ProgramScreens drives an
 * XSession: passDemo watches the demo window until it goes, and awaitSelection and awaitDrill wait
 * for a framed window to stop moving, for its bubble to hold text and for the named areas to keep
 * still. Titles and client sizes also come from the forms, so the tests follow the designs.
 */
#include "ProgramScreens.h"

#include "support/ExpectedTimelines.h"

#include "demo/Demoform.h"
#include "drill/MainGamen.h"
#include "selection/SentakuGamen.h"
#include "support/Screen.h"
#include "toolkit/Runtime.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace fuwapomu::e2e {

QString DemoTitle() { return Demoform::instance().caption(); }
QString SelectionTitle() { return SentakuGamen::instance().caption(); }
QString DrillTitle() { return MainGamen::instance().caption(); }

QSize DemoClientSize() { return test::designedClientSize(Demoform::instance()); }
QSize SelectionClientSize() { return test::designedClientSize(SentakuGamen::instance()); }
QSize DrillClientSize() { return test::designedClientSize(MainGamen::instance()); }

namespace {
// Looks the control up by name in the form and copies its designed left, top, width and height, so
// every test coordinate moves with the form's layout.
TwipRect twipRectOf(const Form& window, const char* control)
{
    const ControlDesign& c = window.control(QString::fromUtf8(control)).design();
    return {c.left, c.top, c.width, c.height};
}
// Longer than any step of the program's animations (100 ms) takes to show.
constexpr qint64 StillForMs = 450;
// Longer than the program watches a new window's frame once it stays put.
constexpr qint64 WindowAtRestMs = 1000;

// Takes the largest of the three channel differences and ignores alpha; 0xFFC0C0 against 0xFDC4C0
// gives max(2, 4, 0) = 4.
int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Right and bottom are exclusive edges: left 120 and width 300 give 420.
int right(const TwipRect& r) { return r.left + r.width; }
int bottom(const TwipRect& r) { return r.top + r.height; }
// Integer division rounds an odd width down, so the middle of a 301-twip control lies 150 twips
// in.
int middleX(const TwipRect& r) { return r.left + r.width / 2; }
int middleY(const TwipRect& r) { return r.top + r.height / 2; }
// How far a probe lies from the edge it is next to: clear of borders and
// anti-aliasing, and still next to the edge.
constexpr int Near = 3 * TwipsPerPixel;
// Clear lies one pixel beyond Near; probes that step into or out of a control use it, while the
// heading's pink and the left of the quotient box use Near.
constexpr int Clear = 4 * TwipsPerPixel;
} // namespace

namespace selection {
// Index 2 gives the name "Command1(2)"; the temporary string lives until the end of the full
// expression, so its c_str stays valid inside twipRectOf.
TwipRect Course(int index)
{
    return twipRectOf(SentakuGamen::instance(), ("Command1(" + std::to_string(index) + ")").c_str());
}
TwipRect Speech() { return twipRectOf(SentakuGamen::instance(), "Label1"); }
TwipRect Portrait() { return twipRectOf(SentakuGamen::instance(), "Image1"); }
// channelDistance ignores the alpha byte, so only the colour channels of this cast value take part
// in comparisons.
QRgb Back() { return QRgb(SentakuGamen::instance().design().backColor); }

// Each entry gives a description, a twip point, a colour, whether the pixel must match that
// colour, and a tolerance of 0, so matching means identical channels.
std::vector<Probe> Probes()
{
    const TwipRect first = Course(0), second = Course(1), last = Course(2), portrait = Portrait();
    // The designed client height in pixels, turned into twips, so the first probe sits halfway
    // between the last button's bottom and the client's bottom edge.
    const int clientBottom = SelectionClientSize().height() * TwipsPerPixel;
    return {
        {"window colour below the course buttons", middleX(last), (bottom(last) + clientBottom) / 2, Back(), true, 0},
        {"window colour just left of course button 1", first.left - Clear, middleY(first), Back(), true, 0},
        {"window colour between course buttons 1 and 2", middleX(first), (bottom(first) + second.top) / 2, Back(), true,
            0},
        {"course button 1 just inside its lower edge", middleX(first), bottom(first) - Clear, Back(), false, 0},
        {"course button 3 just inside its left edge", last.left + Clear, middleY(last), Back(), false, 0},
        // Points of the portrait itself.
        {"the pocket of the portrait's overalls", portrait.left + 1500, portrait.top + 4050, 0x6A66FF, true, 0},
        {"the portrait's overalls", portrait.left + 900, portrait.top + 3600, 0x0026BF, true, 0},
    };
}
} // namespace selection

namespace drill {
TwipRect Answer() { return twipRectOf(MainGamen::instance(), "Command1"); }
TwipRect Hint() { return twipRectOf(MainGamen::instance(), "Command2"); }
TwipRect End() { return twipRectOf(MainGamen::instance(), "Command3"); }
// The quotient and remainder boxes are elements 0 and 1 of the same control array; the tests
// expect the remainder only in courses 2 and 3.
TwipRect Quotient() { return twipRectOf(MainGamen::instance(), "syou(0)"); }
TwipRect Remainder() { return twipRectOf(MainGamen::instance(), "syou(1)"); }
TwipRect Speech()
{
    // PiPiSerif below its top rows (4 pixels), which the ring around the quotient box crosses.
    TwipRect r = twipRectOf(MainGamen::instance(), "PiPiSerif");
    // The top moves down by four pixels and the height shrinks by as much, so the bottom edge
    // stays where the design puts it.
    constexpr int RingRows = 4 * TwipsPerPixel;
    return {r.left, r.top + RingRows, r.width, r.height - RingRows};
}
TwipRect HintArea() { return twipRectOf(MainGamen::instance(), "PiPihint"); }
TwipRect Dividend() { return twipRectOf(MainGamen::instance(), "kazu(0)"); }
TwipRect Divisor() { return twipRectOf(MainGamen::instance(), "kazu(1)"); }
TwipRect Mascot() { return twipRectOf(MainGamen::instance(), "Image1"); }
TwipRect Heading() { return twipRectOf(MainGamen::instance(), "Label1"); }
TwipRect Bubble() { return twipRectOf(MainGamen::instance(), "Shape1"); }
QRgb Back() { return QRgb(MainGamen::instance().design().backColor); }

// The quotient probe lies two Clears, eight pixels, in from the box's lower right corner, well
// inside the three-pixel sunken border.
std::vector<Probe> Probes()
{
    const TwipRect heading = Heading(), quotient = Quotient(), mascot = Mascot(), bubble = Bubble(), hints = HintArea();
    return {
        {"the pink of the heading 問題", heading.left + Near, heading.top + Near, 0xFFC0C0, true, 0},
        {"window colour just left of the heading", heading.left - Clear, middleY(heading), Back(), true, 0},
        {"the empty quotient box", right(quotient) - 2 * Clear, bottom(quotient) - 2 * Clear, 0xFFFFFF, true, 0},
        {"window colour just left of the quotient box", quotient.left - Near, middleY(quotient), Back(), true, 0},
        {"the mascot's white backdrop inside her frame", mascot.left + Clear, mascot.top + Clear, 0xFFFFFF, true, 0},
        {"window colour just right of the mascot's frame", right(mascot) + Clear, middleY(mascot), Back(), true, 0},
        {"window colour between the bubble and the hint area", middleX(hints), (bottom(bubble) + hints.top) / 2, Back(),
            true, 0},
    };
}
} // namespace drill

// Multiplying by the scale before the one division keeps fractions of a pixel until the end: Near
// at scale 2 gives 3 * TwipsPerPixel * 2 / TwipsPerPixel = 6 pixels right of the client's left
// edge.
QPoint OnScreen::at(int x, int y) const
{
    return m_client.topLeft() + QPoint(x * m_scale / TwipsPerPixel, y * m_scale / TwipsPerPixel);
}

// The size is scaled on its own rather than from the right edge, so a Clear-wide rectangle is 4
// pixels wide at scale 1 and 8 at scale 2.
QRect OnScreen::rect(const TwipRect& r) const
{
    return QRect(at(r.left, r.top), QSize(r.width * m_scale / TwipsPerPixel, r.height * m_scale / TwipsPerPixel));
}

int differingPixels(const QImage& shot, const QRect& area, QRgb colour, int tolerance)
{
    int count = 0;
    // Clipping to the screenshot means only the visible part is counted; an area wholly off the
    // screen gives 0.
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (channelDistance(shot.pixel(x, y), colour) > tolerance)
                ++count;
    return count;
}

namespace {
// Every channel must be below 70, so black and dark greys count but the ring's red, with red above
// 200, never does.
bool isDark(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) < 70; }
} // namespace

int darkPixels(const QImage& shot, const QRect& area)
{
    int count = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (isDark(shot.pixel(x, y)))
                ++count;
    return count;
}

// A column counts once, at its first dark pixel, so a digit eight pixels wide gives 8 whatever its
// height, and a text cursor gives one or two.
int darkColumns(const QImage& shot, const QRect& area)
{
    int columns = 0;
    const QRect inside = area & shot.rect();
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (isDark(shot.pixel(x, y))) {
                ++columns;
                break;
            }
    return columns;
}

// Builds one line per probe whose match differs from the expected one; an empty string means all
// passed, which lets tests compare the result with QString() and print the failures.
QString failedProbes(const QImage& shot, const OnScreen& window, std::span<const Probe> probes)
{
    QString failures;
    for (const Probe& p : probes) {
        const QPoint at = window.at(p.x, p.y);
        const QRgb seen = shot.pixel(at);
        const bool same = channelDistance(seen, p.colour) <= p.tolerance;
        if (same != p.same)
            failures += QStringLiteral("%1 at (%2, %3) twips, screen (%4, %5): #%6, %7 #%8\n")
                            .arg(QString::fromUtf8(p.what))
                            .arg(p.x)
                            .arg(p.y)
                            .arg(at.x())
                            .arg(at.y())
                            .arg(seen & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                            .arg(p.same ? QStringLiteral("expected") : QStringLiteral("expected anything but"))
                            .arg(p.colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    }
    return failures;
}

QImage assetPicture(const QString& file)
{
    // FUWAPOMU_PICTURES is a directory fixed at build time; a missing or unreadable file throws,
    // and the test reporting it fails.
    const QString path = QStringLiteral(FUWAPOMU_PICTURES) + QLatin1Char('/') + file;
    QImage picture(path);
    if (picture.isNull())
        throw std::runtime_error("no picture " + path.toStdString());
    // ARGB32 holds unpremultiplied alpha, so qAlpha and the channels read in pictureMismatch are
    // the picture's own values.
    return picture.convertToFormat(QImage::Format_ARGB32);
}

int pictureMismatch(const QImage& shot, QPoint topLeft, const QImage& picture, QRgb back, const QRect& part)
{
    int count = 0;
    // Only the asked part that lies inside the picture is compared; pixels that land off the
    // screenshot count as mismatches.
    const QRect inside = part & picture.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QPoint at = topLeft + QPoint(x, y);
            if (!shot.rect().contains(at)) {
                ++count;
                continue;
            }
            const QRgb p = picture.pixel(x, y);
            const int a = qAlpha(p);
            // Blends the picture over the window colour with rounding: alpha 128 of 255 over 0
            // gives (32640 + 127) / 255 = 128.
            const auto mix = [a](int over, int under) { return (over * a + under * (255 - a) + 127) / 255; };
            const QRgb expected
                = qRgb(mix(qRed(p), qRed(back)), mix(qGreen(p), qGreen(back)), mix(qBlue(p), qBlue(back)));
            // Opaque and fully transparent pixels must match exactly; half-transparent edges may
            // be 3 off on a channel.
            const int tolerance = (a == 0 || a == 255) ? 0 : 3;
            if (channelDistance(shot.pixel(at), expected) > tolerance)
                ++count;
        }
    return count;
}

void ProgramScreens::passDemo()
{
    const int s = m_x.scaleFactor();
    const ManagedWindow demo = m_x.awaitWindow(DemoTitle(), QStringLiteral("the demo window"));
    QElapsedTimer onScreen;
    onScreen.start();

    const QRect client = demo.client;
    const QSize screen = m_x.screenSize();
    const QSize size = DemoClientSize();
    EXPECT_EQ(client.size(), size * s);
    // Centring is worked out in unscaled pixels and then multiplied: on 2560 wide at scale 2 the
    // left is (1280 - width) / 2 * 2, always even.
    EXPECT_EQ(client.topLeft(),
        QPoint((screen.width() / s - size.width()) / 2 * s, (screen.height() / s - size.height()) / 2 * s))
        << "the demo is centred on the screen";
    EXPECT_EQ(demo.frameLeft + demo.frameRight + demo.frameTop + demo.frameBottom, 0)
        << "the window manager gives the demo no frame";

    QImage shot;
    m_x.waitUntil(QStringLiteral("the demo window is painted black"), [&] {
        shot = m_x.screenshot();
        // The pixel two in from the top right corner turns black once the demo has painted.
        return shot.pixel(client.topRight() + QPoint(-2, 2)) == qRgb(0, 0, 0);
    });
    m_x.keep(shot, QStringLiteral("demo"));
    // The screen around the window is the bare white root: no title bar, no border.
    const QRect above(client.left(), client.top() - 20, client.width(), 20);
    const QRect left(client.left() - 8, client.top(), 8, client.height());
    EXPECT_EQ(differingPixels(shot, above, qRgb(255, 255, 255), 0), 0) << "nothing drawn above the demo";
    EXPECT_EQ(differingPixels(shot, left, qRgb(255, 255, 255), 0), 0) << "nothing drawn left of the demo";
    // The top 2 * s rows of the client must be black with no tolerance.
    EXPECT_EQ(differingPixels(shot, QRect(client.left(), client.top(), client.width(), 2 * s), qRgb(0, 0, 0), 0), 0)
        << "the demo's own black reaches its top edge";

    m_x.waitUntil(QStringLiteral("the demo window has gone"), [&] { return !m_x.window(DemoTitle()); });
    // The demo's pauses add up to its whole length; the program can only take
    // longer, less the time it took to see the window come.
    EXPECT_GE(onScreen.elapsed(), expected::DemoEndMs - 870) << "the demo stays about six seconds";
}

ManagedWindow ProgramScreens::awaitFramedWindow(const QString& what, const QString& title, QSize clientSize)
{
    // The window manager may still move a window it has just framed (and the
    // program put it right): where it comes to rest is where the child sees it.
    std::optional<ManagedWindow> w;
    QElapsedTimer still;
    m_x.waitUntil(what + QStringLiteral(" is on the screen and keeps its place"), [&] {
        const std::optional<ManagedWindow> now = m_x.window(title);
        const auto place = [](const ManagedWindow& m) {
            return std::tuple(m.client, m.frameLeft, m.frameTop, m.frameRight, m.frameBottom);
        };
        // A window that is absent or whose client or any frame width changed restarts the clock.
        if (!now || !w || place(*now) != place(*w)) {
            w = now;
            still.start();
            return false;
        }
        // The window counts as placed only once it has kept the same place for more than
        // WindowAtRestMs.
        return still.elapsed() > WindowAtRestMs;
    });
    EXPECT_EQ(w->client.size(), clientSize * m_x.scaleFactor());
    EXPECT_GT(w->frameTop, 0) << qPrintable(what) << " has a title bar";
    return *w;
}

ManagedWindow ProgramScreens::awaitSelection()
{
    const int s = m_x.scaleFactor();
    const ManagedWindow w
        = awaitFramedWindow(QStringLiteral("the selection window"), SelectionTitle(), SelectionClientSize());
    const OnScreen on(w, s);
    m_x.waitUntil(QStringLiteral("the greeting is in the bubble"),
        [&] { return darkPixels(m_x.screenshot(), on.rect(selection::Speech())) > 1000 * s * s; });
    settle(on, {selection::Speech(), selection::Portrait()});
    return w;
}

ManagedWindow ProgramScreens::awaitDrill()
{
    const int s = m_x.scaleFactor();
    const ManagedWindow w = awaitFramedWindow(QStringLiteral("the drill window"), DrillTitle(), DrillClientSize());
    const OnScreen on(w, s);
    m_x.waitUntil(QStringLiteral("the mascot asks for the answer"),
        [&] { return darkPixels(m_x.screenshot(), on.rect(drill::Speech())) > 300 * s * s; });
    settle(on, {drill::Mascot(), drill::Speech(), drill::HintArea()});
    return w;
}

QImage ProgramScreens::settle(const OnScreen& window, std::initializer_list<TwipRect> areas)
{
    const auto cut = [&](const QImage& shot) {
        std::vector<QImage> parts;
        for (const TwipRect& a : areas)
            parts.push_back(shot.copy(window.rect(a)));
        return parts;
    };
    QImage shot = m_x.screenshot();
    std::vector<QImage> last = cut(shot);
    QElapsedTimer still;
    still.start();
    m_x.waitUntil(QStringLiteral("the window keeps still"), [&] {
        shot = m_x.screenshot();
        std::vector<QImage> now = cut(shot);
        // Any change in any listed area restarts the clock; changes elsewhere on the screen are
        // not watched.
        if (now != last) {
            last = std::move(now);
            still.restart();
            return false;
        }
        return still.elapsed() > StillForMs;
    });
    // The whole screenshot whose listed areas matched the one before after more than StillForMs of
    // stillness.
    return shot;
}

} // namespace fuwapomu::e2e
