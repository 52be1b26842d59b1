/*
 * Stands in virtual time for the program's clock. Actions wait in a queue ordered by time, then by
 * insertion order. They run only inside processEvents(), while sleep() just moves time forward.
 * waitUntil() jumps time to the earliest queued action until the condition holds, and throws
 * ProgramIdle when the queue runs dry.
 */
#include "support/VirtualClock.h"

#include <QCoreApplication>
#include <algorithm>

namespace fuwapomu {

ProgramIdle::ProgramIdle(qint64 t) : std::runtime_error("the program waits for input and none is scheduled"), at(t) { }

void VirtualClock::sleep(quint32 ms) { m_now += ms; }

bool VirtualClock::runDue()
{
    bool ran = false;
    // The front is checked again each time round, so an action that schedules another action for
    // the current time sees it run in the same pass.
    while (!m_queue.empty() && m_queue.begin()->first.first <= m_now) {
        // Taken out of the map before it runs, so an action that schedules more cannot disturb the
        // entry being used.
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
        // Time never moves backwards: an action queued for a time already past runs at the next
        // pump without changing m_now.
        m_now = std::max(m_now, m_queue.begin()->first.first);
    }
}

void VirtualClock::schedule(qint64 at, std::function<void()> action)
{
    m_queue.emplace(std::make_pair(at, m_sequence++), std::move(action));
}

} // namespace fuwapomu
