#pragma once
// What the program's windows look like on a real screen, for tests that can
// only look: their captions, where their controls lie (the layout tables'
// twips), the pixels that tell one state from another, and waits for those
// states. Positions come from the window's real client area on the screen.

#include "XSession.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <span>
#include <vector>

namespace fuwapomu::e2e {

struct TwipRect {
    int left, top, width, height;
};

// The windows' captions and their controls' places, read from the windows'
// own layout tables (making a window's object makes no window on the screen).
QString DemoTitle();
QString SelectionTitle();
QString DrillTitle();
// Their client areas in pixels, at a scale factor of 1.
QSize DemoClientSize();
QSize SelectionClientSize();
QSize DrillClientSize();

// A window's client area on the screen, converting layout twips to screen pixels.
class OnScreen {
public:
    OnScreen(const ManagedWindow& window, int scale) : m_client(window.client), m_scale(scale) { }
    QPoint at(int x, int y) const;
    QRect rect(const TwipRect& r) const;
    QPoint centre(const TwipRect& r) const { return rect(r).center(); }

private:
    QRect m_client;
    int m_scale;
};

// A pixel of a window whose colour is fixed by the layout whatever the state.
struct Probe {
    const char* what;
    int x, y; // twips
    QRgb colour;
    bool same; // false: the pixel must differ from colour
    int tolerance;
};

namespace selection {
TwipRect Course(int index); // Command1(index)
TwipRect Speech(); // Label1 inside the bubble
TwipRect Portrait(); // Image1
QRgb Back(); // the window's colour
// Pixels that tell the window is drawn right, placed by the controls they lie next to.
std::vector<Probe> Probes();
} // namespace selection

namespace drill {
TwipRect Answer(); // Command1
TwipRect Hint(); // Command2
TwipRect End(); // Command3
TwipRect Quotient(); // syou(0)
TwipRect Remainder(); // syou(1)
TwipRect Speech(); // PiPiSerif, clear of the ring
TwipRect Dividend(); // kazu(0)
TwipRect Divisor(); // kazu(1)
TwipRect HintArea(); // PiPihint
TwipRect Mascot(); // Image1, border included
QRgb Back();
std::vector<Probe> Probes();
} // namespace drill

int differingPixels(const QImage& shot, const QRect& area, QRgb colour, int tolerance = 40);
// Black text and outlines.
int darkPixels(const QImage& shot, const QRect& area);
// Columns of an area that hold black pixels: a text cursor makes one or two,
// a typed digit many.
int darkColumns(const QImage& shot, const QRect& area);
// The probes that do not hold, one line each; empty when all hold.
QString failedProbes(const QImage& shot, const OnScreen& window, std::span<const Probe> probes);

// Pixels of the screen area at topLeft that differ from the picture there
// composed over the window's colour back, counted over part of the picture:
// exactly where the picture is opaque or clear, within 3 a channel where it is
// translucent (its anti-aliased edges, whose blending rounds either way).
int pictureMismatch(const QImage& shot, QPoint topLeft, const QImage& picture, QRgb back, const QRect& part);
QImage assetPicture(const QString& file);

// Follows the program through its windows on one XSession.
class ProgramScreens {
public:
    explicit ProgramScreens(XSession& x) : m_x(x) { }

    // Waits for the demo, checks that it is borderless, of its size and
    // centred, and waits until it has gone.
    void passDemo();
    // Waits for the selection window with its caption and the greeting in
    // the bubble, until the greeting has finished.
    ManagedWindow awaitSelection();
    // Waits for the drill window until the mascot has asked for the answer.
    ManagedWindow awaitDrill();
    // Waits until the areas have not changed for longer than any animation
    // step lasts; gives the last screenshot.
    QImage settle(const OnScreen& window, std::initializer_list<TwipRect> areas);

    XSession& x() { return m_x; }

private:
    // Waits for the window with the title and checks its client size and title bar.
    ManagedWindow awaitFramedWindow(const QString& what, const QString& title, QSize clientSize);

    XSession& m_x;
};

} // namespace fuwapomu::e2e
