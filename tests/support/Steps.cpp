/*
 * Turns ScreenTrace entries into Steps and prints them in the "1500 Label1.Caption=..." form. It
 * also answers questions over the raw trace: when a window was loaded, and what a property held at
 * a given time. stepOf names each entry relative to the window under test, and the stepsOf
 * overloads build on it.
 */
#include "support/Steps.h"

namespace fuwapomu::test {

QString describe(const Step& step)
{
    QString value = step.value;
    value.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    // The two-argument arg() fills %2 and %3 in one pass, so a '%' inside the name or value is
    // never substituted again. With time 1500, what "Label1.Caption" and value "a\r\nb", the
    // result is "1500 Label1.Caption=a\r\nb", with the CR and LF written as backslash sequences.
    return QStringLiteral("%1 %2=%3").arg(step.time).arg(step.what, value);
}

QString describe(const std::vector<Step>& steps)
{
    QString text;
    for (const Step& s : steps)
        text += describe(s) + QLatin1Char('\n');
    return text;
}

// Google Test uses this to print a Step in a failure message.
void PrintTo(const Step& step, std::ostream* os) { *os << describe(step).toStdString(); }

Step stepOf(const TraceEntry& e, const QString& home)
{
    // An empty control marks a window-level entry, such as "SentakuGamen.Loaded".
    if (e.control.isEmpty())
        return {e.time, e.window + QLatin1Char('.') + e.property, e.value};
    // Controls of the home window go by bare name; those of any other window are prefixed with
    // that window's name.
    const QString control = e.window == home ? e.control : e.window + QLatin1Char('.') + e.control;
    return {e.time, control + QLatin1Char('.') + e.property, e.value};
}

std::vector<Step> stepsOf(const ScreenTrace& trace, const QString& home)
{
    std::vector<Step> steps;
    for (const TraceEntry& e : trace.entries)
        steps.push_back(stepOf(e, home));
    return steps;
}

std::vector<Step> stepsOf(
    const ScreenTrace& trace, const QString& home, const QStringList& whats, qint64 origin, qint64 until)
{
    std::vector<Step> steps;
    for (const TraceEntry& e : trace.entries) {
        Step s = stepOf(e, home);
        // origin is inclusive and until is exclusive. With origin 1000, an entry at 2500 becomes a
        // step at 1500, and one at 999 is dropped.
        if (e.time >= origin && e.time < until && whats.contains(s.what)) {
            s.time -= origin;
            steps.push_back(std::move(s));
        }
    }
    return steps;
}

// `a` is taken by value, so the result is built in that copy.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

qint64 loadedAt(const ScreenTrace& trace, const QString& window, int n)
{
    // Counts matching "Loaded=true" entries down from n. For n of 0 or less the count never
    // reaches zero, so the result is -1.
    for (const TraceEntry& e : trace.entries)
        if (e.window == window && e.control.isEmpty() && e.property == QLatin1String("Loaded")
            && e.value == QLatin1String("true") && --n == 0)
            return e.time;
    return -1;
}

int timesLoaded(const ScreenTrace& trace, const QString& window)
{
    int n = 0;
    // Asks for the 1st, 2nd, ... load until loadedAt returns -1, rescanning the trace on each
    // call.
    while (loadedAt(trace, window, n + 1) >= 0)
        ++n;
    return n;
}

// Recorded under window "probe" with no control, so stepOf names it "probe.<what>".
void probe(const QString& what, const QString& value) { traceChange(QStringLiteral("probe"), QString(), what, value); }

std::vector<TraceEntry> entriesOf(const ScreenTrace& trace, const QString& control, const QString& property)
{
    std::vector<TraceEntry> out;
    for (const auto& e : trace.entries)
        if (e.control == control && e.property == property)
            out.push_back(e);
    return out;
}

QString valueAt(const ScreenTrace& trace, const QString& control, const QString& property, qint64 time)
{
    QString value;
    for (const auto& e : trace.entries)
        if (e.time <= time && e.control == control && e.property == property)
            value = e.value;
    return value;
}

} // namespace fuwapomu::test
