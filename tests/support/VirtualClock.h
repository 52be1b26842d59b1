#pragma once
// The clock the tests stand in for the program's: time jumps at once from one
// wait to the next, and the child's input is delivered at exact virtual times.

#include "toolkit/Clock.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace fuwapomu {

// Raised by VirtualClock::waitUntil when the program waits for input and
// none is scheduled any more: the test has driven the program as far as it
// meant to.
class ProgramIdle : public std::runtime_error {
public:
    explicit ProgramIdle(qint64 at);
    qint64 at;
};

class VirtualClock final : public Clock {
public:
    qint64 now() const override { return m_now; }
    void sleep(quint32 ms) override;
    void processEvents() override;
    // Jumps from one scheduled input to the next until done() holds.
    void waitUntil(const std::function<bool()>& done) override;
    // A virtual window is on the screen the moment it is shown.
    void waitUntilExposed(QWindow*) override { }

    // Runs action inside the first event processing at or after virtual time at.
    void schedule(qint64 at, std::function<void()> action);
    // The virtual times at which the program processed events.
    const std::vector<qint64>& pumps() const { return m_pumps; }
    void clearPumps() { m_pumps.clear(); }

private:
    bool runDue();

    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_queue;
    std::vector<qint64> m_pumps;
};

} // namespace fuwapomu
