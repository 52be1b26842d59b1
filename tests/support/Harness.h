#pragma once
// Drives the program in virtual time: a virtual clock and a screen trace
// stand in for the real ones for the life of a test, and the child's input
// (clicks, keys, the close box) is scheduled at exact virtual times.

#include "support/VirtualClock.h"
#include "toolkit/Clock.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Seams.h"
#include "toolkit/Trace.h"

#include <QString>
#include <Qt>
#include <functional>

class QWidget;

namespace fuwapomu::test {

class VirtualTime {
public:
    VirtualTime() = default;
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    VirtualClock clock;
    ScreenTrace trace;

    // Runs action inside the program's first event processing at or after ms.
    void at(qint64 ms, std::function<void()> action) { clock.schedule(ms, std::move(action)); }
    qint64 now() const { return clock.now(); }

private:
    StandIn<Clock> m_clockInUse{seams::clock, &clock};
    StandIn<ScreenTrace> m_traceInUse{seams::trace, &trace};
};

// Runs action (given the time) in the first event processing at which ready()
// holds, looking until the deadline.
void when(VirtualTime& t, std::function<bool()> ready, std::function<void(qint64)> action, qint64 deadline = 120000);

// What the child does; each acts at once, so schedule them with VirtualTime::at.
void click(const Control& control);
void pressKey(
    QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString());
// Types text into a box one character at a time (full-width characters too).
void typeText(const Control& box, const QString& text);
// Makes the window the active one, as the window manager does when the child
// clicks into it; returns whether it became active in time.
[[nodiscard]] bool activate(QWidget* window);
// The window manager's close request, as the close box sends it.
void closeBox(const Form& form);

// Removes every window the test left loaded.
void unloadAll(std::initializer_list<Form*> forms);

} // namespace fuwapomu::test
