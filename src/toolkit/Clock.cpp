#include "toolkit/Clock.h"

#include "toolkit/Seams.h"

#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <thread>

namespace fuwapomu {

namespace {
qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Counts the paints of every widget of the program, as they are dispatched.
class PaintWatch final : public QObject {
public:
    using QObject::QObject;
    quint64 paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

RealClock::RealClock() : m_start(monotonicMs()) { }

qint64 RealClock::now() const { return monotonicMs() - m_start; }

void RealClock::sleep(quint32 ms)
{
    using namespace std::chrono;
    // Further behind than this, the computer has stalled: the run goes on
    // from now rather than hurrying through its steps.
    constexpr milliseconds GiveUpBehind{1000};
    const bool painted = showPainted();
    const steady_clock::time_point now = steady_clock::now();
    const milliseconds asked{ms};
    if (!m_due || now - *m_due > GiveUpBehind)
        m_due = now;
    *m_due += asked;
    std::this_thread::sleep_until(painted ? std::max(*m_due, now + asked / 2) : *m_due);
}

bool RealClock::showPainted()
{
    const bool watching = m_paintWatch;
    if (!watching && qApp) {
        m_paintWatch = new PaintWatch(qApp);
        qApp->installEventFilter(m_paintWatch);
    }
    const auto paintsSoFar
        = [this] { return m_paintWatch ? static_cast<PaintWatch*>(m_paintWatch.data())->paints : 0; };
    // What the handlers just run painted must be on the screen before the
    // program sleeps, or an animation step is never seen: the display
    // server answers once it has drawn everything asked of it before. What
    // the answer brings is painted then (a part of a window just shown or
    // hidden, once the server says it is exposed), and is on the screen
    // after one more answer.
    if (qGuiApp) {
        const quint64 before = paintsSoFar();
        QGuiApplication::sync();
        if (paintsSoFar() != before)
            QGuiApplication::sync();
    }
    const quint64 paints = paintsSoFar();
    // Before the watch, nothing can be told: the pictures are taken as new.
    const bool painted = !watching || paints != m_paintsSeen;
    m_paintsSeen = paints;
    if (m_comingWindow && m_comingWindow->isExposed()) {
        m_comingWindow.clear();
        m_due.reset(); // its animation counts from now
    }
    return painted;
}

void RealClock::processEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void RealClock::waitUntil(const std::function<bool()>& done)
{
    m_due.reset();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_due.reset(); // what the input sets going counts from now
}

void RealClock::waitUntilExposed(QWindow* window)
{
    // Long enough for any window manager to map a window; short enough that
    // a screen where nothing maps it does not hold the program up.
    constexpr qint64 MapTimeoutMs = 1000;
    QElapsedTimer waited;
    waited.start();
    while (window && !window->isExposed() && waited.elapsed() < MapTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!window->isExposed())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    processEvents(); // paints the first picture
    showPainted();
    m_due.reset(); // the window's animation counts from here
    m_comingWindow = window && !window->isExposed() ? window : nullptr;
}

Clock& clock()
{
    static RealClock realClock;
    Clock* standIn = seams::clock.standIn();
    return standIn ? *standIn : realClock;
}

} // namespace fuwapomu
