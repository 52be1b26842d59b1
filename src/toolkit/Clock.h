#pragma once
// Every wait of the program goes through one clock. The real clock sleeps and
// pumps Qt's event queue; the virtual clock (tests) lets time jump at once and
// delivers scheduled input at exact virtual times.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

class QWindow;

namespace fuwapomu {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started.
    virtual qint64 now() const = 0;
    // Suspends the program; nothing is processed meanwhile.
    virtual void sleep(quint32 ms) = 0;
    // Dispatches everything that is pending, then returns.
    virtual void processEvents() = 0;
    // Dispatches events, blocking between them, until done() holds. Handlers
    // run inside this call; the processor sleeps while nothing arrives.
    virtual void waitUntil(const std::function<bool()>& done) = 0;
    // Returns once a window just shown is on the screen (mapped, exposed and
    // painted), or after a bounded wait where no window manager maps it.
    virtual void waitUntilExposed(QWindow* window) = 0;
};

class RealClock final : public Clock {
public:
    RealClock();
    qint64 now() const override;
    void sleep(quint32 ms) override;
    void processEvents() override;
    void waitUntil(const std::function<bool()>& done) override;
    void waitUntilExposed(QWindow* window) override;

private:
    qint64 m_start;
};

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

// The real clock, or the one standing in at seams::clock.
Clock& clock();

} // namespace fuwapomu
