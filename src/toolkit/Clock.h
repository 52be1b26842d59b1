#pragma once
// Every wait of the program goes through one clock. The real clock sleeps and
// pumps Qt's event queue; the tests stand a virtual clock in for it
// (seams::clock) that lets time jump at once and delivers scheduled input at
// exact virtual times.

#include <QString>
#include <QtGlobal>
#include <functional>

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

// The real clock, or the one standing in at seams::clock.
Clock& clock();

} // namespace fuwapomu
