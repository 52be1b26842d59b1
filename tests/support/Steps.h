#pragma once
// The screen trace as plain steps a test compares with the timeline the
// child must see, all written in one format: "1500 Label1.Caption=...".

#include "toolkit/Trace.h"

#include <QString>
#include <QStringList>
#include <limits>
#include <ostream>
#include <vector>

namespace fuwapomu::test {

// One change on screen. The controls of the window under test go by their
// own names ("Label1.Caption", "Command1(0).Enabled"), other windows' by
// window and name ("MainGamen.PiPiSerif.Caption"), windows by their names
// ("SentakuGamen.Loaded"); values recorded by probe() as "probe.<what>".
// Times in ms.
struct Step {
    qint64 time;
    QString what;
    QString value;
    bool operator==(const Step&) const = default;
};
void PrintTo(const Step& step, std::ostream* os);

// "1500 Label1.Caption=..." with CR and LF written as \r and \n.
QString describe(const Step& step);
// One line a step, each ending in a line feed.
QString describe(const std::vector<Step>& steps);

// A trace entry as a step, `home` being the window under test.
Step stepOf(const TraceEntry& entry, const QString& home);
// Every entry of the trace as a step.
std::vector<Step> stepsOf(const ScreenTrace& trace, const QString& home);
// The steps of the given kinds from `origin` until before `until`, with times relative to `origin`.
std::vector<Step> stepsOf(const ScreenTrace& trace, const QString& home, const QStringList& whats, qint64 origin = 0,
    qint64 until = std::numeric_limits<qint64>::max());

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b);

// The time the window was loaded for the n-th time (1 = first), or -1.
// The entries of one control and property, in order.
std::vector<TraceEntry> entriesOf(const ScreenTrace& trace, const QString& control, const QString& property);
// The value the property held at the given time ("" if never set by then).
QString valueAt(const ScreenTrace& trace, const QString& control, const QString& property, qint64 time);

qint64 loadedAt(const ScreenTrace& trace, const QString& window, int n);
int timesLoaded(const ScreenTrace& trace, const QString& window);

// Records a value into the trace, to be compared like any step.
void probe(const QString& what, const QString& value);

} // namespace fuwapomu::test
