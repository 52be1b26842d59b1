/*
 * Carries the program's shared services: waiting and event processing go through clock(), and each
 * handler run through dispatch raises a depth counter. While that counter is above zero, widgets
 * passed to destroyWhenSafe wait in a graveyard; DoEvents, WaitUntil and destroyWhenSafe itself
 * empty it once the counter is back at zero. End, FatalError and LostWindow all stop the process
 * with _Exit, after writing and flushing what they must. The screen functions turn the primary
 * screen's pixels into twips.
 */
#include "toolkit/Runtime.h"

#include "toolkit/Accessible.h"
#include "toolkit/Clock.h"
#include "toolkit/Seams.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace fuwapomu {

namespace {
constexpr quint32 LastAnnouncementWaitMs = 10000;
// How many dispatch calls are running, nested ones included; the graveyard is emptied only at
// zero.
int g_handlerDepth = 0;
// QPointer becomes null when a widget is deleted some other way, so deleting a null entry later
// does nothing.
std::vector<QPointer<QWidget>> g_graveyard;
QString g_fatalTitle, g_fatalPreamble;

void buryTheDead()
{
    if (g_handlerDepth > 0)
        return;
    // The list is moved out before any delete: a deleted widget may hand more widgets to
    // destroyWhenSafe, which then land in a fresh list rather than the one being walked.
    auto dead = std::move(g_graveyard);
    g_graveyard.clear();
    for (auto& w : dead)
        delete w.data();
}

bool canShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    // Message boxes need a QApplication, not just a QGuiApplication, and a platform that actually
    // shows windows.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal");
}
} // namespace

// Rounds half away from zero: 22.5 twips (1.5 pixels) gives 2.
int pixels(double twips) { return int(std::lround(twips / TwipsPerPixel)); }

void DoEvents()
{
    clock().processEvents();
    buryTheDead();
}

void Sleep(quint32 ms) { clock().sleep(ms); }

void WaitUntil(const std::function<bool()>& done)
{
    clock().waitUntil([&] {
        buryTheDead();
        return done();
    });
}

void End()
{
    // A test's atEnd runs first, while the program's state is still whole.
    if (const std::function<void()>* atEnd = seams::atEnd.standIn())
        (*atEnd)();
    // A screen reader reads an announcement a moment after it was made: the
    // goodbye must still be there when it does.
    LetLastAnnouncementBeHeard(LastAnnouncementWaitMs);
    // _Exit does not flush stdio buffers, so anything still buffered would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    // No destructor may run: the windows and the sound would outlive the
    // parts of Qt they need.
    std::_Exit(0);
}

void FatalError(const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(message));
    std::fflush(stderr);
    // A second fatal error raised while the box runs its own event loop skips the box and ends the
    // program at once.
    static bool showing = false;
    if (!showing && canShowDialogs()) {
        showing = true;
        QMessageBox::critical(nullptr, g_fatalTitle,
            g_fatalPreamble.isEmpty() ? message : g_fatalPreamble + QStringLiteral("\n\n") + message);
    }
    std::_Exit(1);
}

void setFatalErrorTexts(const QString& title, const QString& preamble)
{
    g_fatalTitle = title;
    g_fatalPreamble = preamble;
}

void LostWindow()
{
    std::fprintf(stderr, "%s: a window of the program was destroyed by another program; the program ends\n",
        qPrintable(QCoreApplication::applicationName()));
    std::fflush(stderr);
    std::_Exit(1);
}

void dispatch(const std::function<void()>& handler)
{
    // FatalError never returns, so the count goes down only when the handler returns normally.
    ++g_handlerDepth;
    try {
        handler();
    } catch (const std::exception& e) {
        FatalError(QString::fromUtf8(e.what()));
    } catch (...) {
        FatalError(QStringLiteral("unknown error"));
    }
    --g_handlerDepth;
}

void destroyWhenSafe(QWidget* widget)
{
    g_graveyard.emplace_back(widget);
    buryTheDead();
}

namespace {
// A length of the primary screen in twips; 0 where there is no screen.
template <class Length> double screenTwips(Length length)
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // For example, a 1920-pixel-wide screen is 28800 twips.
    return s ? double(length(*s)) * TwipsPerPixel : 0.0;
}
} // namespace

double ScreenWidth()
{
    return screenTwips([](const QScreen& s) { return s.geometry().width(); });
}

double ScreenHeight()
{
    return screenTwips([](const QScreen& s) { return s.geometry().height(); });
}

double ScreenAvailableLeft()
{
    return screenTwips([](const QScreen& s) { return s.availableGeometry().left(); });
}

double ScreenAvailableTop()
{
    return screenTwips([](const QScreen& s) { return s.availableGeometry().top(); });
}

} // namespace fuwapomu
