// The program under the window manager named by FUWAPOMU_WINDOW_MANAGER
// (openbox, xfwm4, mutter, kwin_x11: the desktops children meet), as a child
// goes through it: the demo that cannot be closed, each window centred by the
// frame this window manager draws, on the first visit and on the next, and
// the keyboard that works without a click.

#include "ProgramScreens.h"
#include "XSession.h"

#include <QElapsedTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace fuwapomu::e2e;

namespace {

const QSize Screen{1024, 768};

// The frame is as far from the left edge of the screen as from the right,
// and from the top as from the bottom, to half a pixel.
void expectCentredByFrame(const ManagedWindow& w, const QString& which)
{
    const QRect frame = w.client.adjusted(-w.frameLeft, -w.frameTop, w.frameRight, w.frameBottom);
    const int left = frame.left(), right = Screen.width() - 1 - frame.right();
    const int top = frame.top(), bottom = Screen.height() - 1 - frame.bottom();
    const std::string where = (which + QStringLiteral(" under ") + XSession::windowManager()).toStdString();
    std::printf("%s: frame %d, %d, %d, %d px from the left, right, top, bottom\n", where.c_str(), left, right, top,
        bottom);
    std::fflush(stdout);
    EXPECT_GT(w.frameTop, 0) << where << ": the window manager gives it a title bar";
    EXPECT_LE(std::abs(left - right), 1) << where << ": frame " << left << " from the left, " << right << " from the right";
    EXPECT_LE(std::abs(top - bottom), 1) << where << ": frame " << top << " from the top, " << bottom << " from the bottom";
}

QRect quotientInside(const OnScreen& on) { return on.rect(drill::Quotient()).adjusted(3, 3, -3, -3); }

TEST(Desktop, DemoCannotBeClosedWindowsAreCentredOnEveryVisitKeysWorkWithoutAClick)
{
    XSession x({.screen = Screen});
    x.startProgram();
    const ManagedWindow demo = x.awaitWindow(DemoTitle(), QStringLiteral("the demo window"));
    QElapsedTimer demoShown;
    demoShown.start();
    x.pressAltF4();
    x.requestClose(demo);
    x.waitUntil(QStringLiteral("the demo window has gone"), [&] { return !x.window(DemoTitle()); });
    // The demo runs for about six seconds: closed by the requests, it would have gone at once.
    EXPECT_GE(demoShown.elapsed(), 3000) << "the demo went early after Alt+F4 and a close request";
    ASSERT_TRUE(x.programRunning());

    ProgramScreens screens(x);
    for (int visit = 1; visit <= 2; ++visit) {
        const QString nth = visit == 1 ? QStringLiteral("first") : QStringLiteral("second");
        const ManagedWindow selection = screens.awaitSelection();
        expectCentredByFrame(selection, QStringLiteral("the selection window, %1 visit").arg(nth));
        // The focus is on the first course button as the window comes: no click needed.
        x.key(QStringLiteral("Return"));
        const ManagedWindow drillWindow = screens.awaitDrill();
        expectCentredByFrame(drillWindow, QStringLiteral("the drill window, %1 visit").arg(nth));

        // The quotient box has the focus: a digit and Enter answer, without a click.
        const OnScreen on(drillWindow, 1);
        QImage shot = screens.settle(on, {drill::Mascot(), drill::Speech()});
        const QImage asking = shot.copy(on.rect(drill::Speech()));
        x.type(QStringLiteral("0"));
        x.waitUntil(QStringLiteral("the digit in the quotient box"), [&] {
            shot = x.screenshot();
            return darkColumns(shot, quotientInside(on)) >= 8;
        });
        x.key(QStringLiteral("Return"));
        x.waitUntil(QStringLiteral("the mascot answers the Enter key (no quotient of course 1 is 0)"),
            [&] { return x.screenshot().copy(on.rect(drill::Speech())) != asking; });
        screens.settle(on, {drill::Mascot(), drill::Speech()});

        // A click while the program still pauses after the answer is dropped:
        // the end button is clicked again while the drill stays.
        x.click(on.centre(drill::End()));
        QElapsedTimer sinceClick;
        sinceClick.start();
        x.waitUntil(QStringLiteral("the end button closes the drill"), [&] {
            if (!x.window(DrillTitle()))
                return true;
            if (sinceClick.hasExpired(4000)) {
                x.click(on.centre(drill::End()));
                sinceClick.restart();
            }
            return false;
        });
    }
    screens.awaitSelection();
    x.pressAltF4();
    x.waitUntil(QStringLiteral("the goodbye ends the program"), [&] { return !x.programRunning(); });
    EXPECT_EQ(x.waitForExit(0), std::optional<int>(0));
}

} // namespace
