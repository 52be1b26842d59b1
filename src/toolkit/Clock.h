#pragma once
// Every wait of the program goes through one clock. The real clock sleeps and
// pumps Qt's event queue; the tests stand a virtual clock in for it
// (seams::clock) that lets time jump at once and delivers scheduled input at
// exact virtual times.

#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <optional>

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

// Sleeps for real. An animation is a run of sleeps, and between two of them
// the program paints a step and waits until the display server has it; on a
// busy computer that wait is long (the server has other clients), and with
// plain sleeps every step would start the next pause late, so the run drifts
// further behind its times step by step. So a run keeps to a schedule: a
// sleep ends when the sleeps of the run so far add up to, counted from the
// run's first sleep, which begins once its first picture is on the screen.
// No step therefore comes before its time. After a late step that painted
// something the next sleep is shorter, but no shorter than half of what it
// asks, so that every picture stays on the screen long enough to be seen;
// a sleep with nothing new on the screen since the last one (a beat of a
// longer pause) catches up at once. A run starts afresh once a
// window just shown is on the screen, after a wait for input, and when it
// has fallen so far behind (a stalled computer) that catching up would hurry
// through its steps.
class RealClock final : public Clock {
public:
    RealClock();
    qint64 now() const override;
    void sleep(quint32 ms) override;
    void processEvents() override;
    void waitUntil(const std::function<bool()>& done) override;
    void waitUntilExposed(QWindow* window) override;

private:
    // Returns once what the program painted is on the screen; whether
    // anything was painted since the last sleep.
    bool showPainted();

    qint64 m_start;
    // When the sleeps of the run so far are to end; none before its first sleep.
    std::optional<std::chrono::steady_clock::time_point> m_due;
    // A window shown that was not on the screen yet when the program went on:
    // the run starts afresh when it comes.
    QPointer<QWindow> m_comingWindow;
    // Counts the windows' paints, so that a sleep knows whether anything was
    // painted since the last one.
    QPointer<QObject> m_paintWatch;
    quint64 m_paintsSeen = 0;
};

// The real clock, or the one standing in at seams::clock.
Clock& clock();

} // namespace fuwapomu
