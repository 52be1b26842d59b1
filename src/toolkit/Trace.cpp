#include "toolkit/Trace.h"

#include "toolkit/Clock.h"
#include "toolkit/Seams.h"

namespace fuwapomu {

std::vector<TraceEntry> ScreenTrace::of(const QString& control, const QString& property) const
{
    std::vector<TraceEntry> out;
    for (const auto& e : entries)
        if (e.control == control && e.property == property)
            out.push_back(e);
    return out;
}

QString ScreenTrace::valueAt(const QString& control, const QString& property, qint64 time) const
{
    QString value;
    for (const auto& e : entries)
        if (e.time <= time && e.control == control && e.property == property)
            value = e.value;
    return value;
}

void traceChange(const QString& window, const QString& control, const QString& property, const QString& value)
{
    if (ScreenTrace* trace = seams::trace.standIn())
        trace->entries.push_back({clock().now(), window, control, property, value});
}

} // namespace fuwapomu
