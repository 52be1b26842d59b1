/*
 * Appends timed window changes to the trace that a test has put in seams::trace, and records
 * nothing otherwise.
 */
#include "toolkit/Trace.h"

#include "toolkit/Clock.h"
#include "toolkit/Seams.h"

namespace fuwapomu {

void traceChange(const QString& window, const QString& control, const QString& property, const QString& value)
{
    if (ScreenTrace* trace = seams::trace.standIn())
        trace->entries.push_back({clock().now(), window, control, property, value});
}

} // namespace fuwapomu
