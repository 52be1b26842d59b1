#pragma once
// A record of what the program changed on its windows and when (by the
// program's clock). Tests compare it with the timelines the windows must keep.

#include <QString>
#include <vector>

namespace fuwapomu {

struct TraceEntry {
    qint64 time;
    QString window;
    QString control; // empty for the window itself
    QString property;
    QString value;
};

class ScreenTrace {
public:
    std::vector<TraceEntry> entries;
    void clear() { entries.clear(); }
};

// Appends the change to the trace standing in at seams::trace, if there is one.
void traceChange(const QString& window, const QString& control, const QString& property, const QString& value);

} // namespace fuwapomu
