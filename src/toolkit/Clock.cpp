#include "toolkit/Clock.h"

#include "toolkit/Seams.h"

#include <QCoreApplication>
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
} // namespace

RealClock::RealClock() : m_start(monotonicMs()) { }

qint64 RealClock::now() const { return monotonicMs() - m_start; }

void RealClock::sleep(quint32 ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void RealClock::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Repaints requested by the handlers just run must reach the screen
    // before the program goes to sleep, or an animation step is never seen.
    if (qGuiApp)
        QGuiApplication::sync();
}

void RealClock::waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    processEvents(); // paints the first picture and makes sure it reached the screen
}

ProgramIdle::ProgramIdle(qint64 t) : std::runtime_error("the program waits for input and none is scheduled"), at(t) { }

void VirtualClock::sleep(quint32 ms) { m_now += ms; }

bool VirtualClock::runDue()
{
    bool ran = false;
    while (!m_queue.empty() && m_queue.begin()->first.first <= m_now) {
        auto action = std::move(m_queue.begin()->second);
        m_queue.erase(m_queue.begin());
        action();
        ran = true;
    }
    return ran;
}

void VirtualClock::processEvents()
{
    m_pumps.push_back(m_now);
    runDue();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void VirtualClock::waitUntil(const std::function<bool()>& done)
{
    while (!done()) {
        processEvents();
        if (done())
            return;
        if (m_queue.empty())
            throw ProgramIdle(m_now);
        m_now = std::max(m_now, m_queue.begin()->first.first);
    }
}

void VirtualClock::schedule(qint64 at, std::function<void()> action)
{
    m_queue.emplace(std::make_pair(at, m_sequence++), std::move(action));
}

Clock& clock()
{
    static RealClock realClock;
    Clock* standIn = seams::clock.standIn();
    return standIn ? *standIn : realClock;
}

} // namespace fuwapomu
