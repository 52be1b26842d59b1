#include "Timeline.h"

#include "toolkit/Trace.h"

namespace fuwapomu::test {

namespace {
// The selection window's controls go by their own names, other windows' by window and name.
QString keyOf(const TraceEntry& e)
{
    if (e.control.isEmpty())
        return e.window + QLatin1Char('.') + e.property;
    const QString control = e.window == QLatin1String("SentakuGamen") ? e.control : e.window + QLatin1Char('.') + e.control;
    return control + QLatin1Char('.') + e.property;
}
} // namespace

QString describe(const Step& step)
{
    QString value = step.value;
    value.replace(QStringLiteral("\r"), QStringLiteral("\\r")).replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    return QStringLiteral("+%1 %2=%3").arg(step.time).arg(step.what, value);
}

QString describe(const std::vector<Step>& steps)
{
    QString text;
    for (const Step& s : steps)
        text += describe(s) + QLatin1Char('\n');
    return text;
}

void PrintTo(const Step& step, std::ostream* os) { *os << describe(step).toStdString(); }

std::vector<Step> stepsOf(const ScreenTrace& trace, const QStringList& whats, qint64 origin, qint64 until)
{
    std::vector<Step> steps;
    for (const TraceEntry& e : trace.entries)
        if (e.time >= origin && e.time < until && whats.contains(keyOf(e)))
            steps.push_back({e.time - origin, keyOf(e), e.value});
    return steps;
}

qint64 loadedAt(const ScreenTrace& trace, const QString& window, int n)
{
    for (const TraceEntry& e : trace.entries)
        if (e.window == window && e.control.isEmpty() && e.property == QLatin1String("Loaded")
            && e.value == QLatin1String("true") && --n == 0)
            return e.time;
    return -1;
}

int timesLoaded(const ScreenTrace& trace, const QString& window)
{
    int n = 0;
    while (loadedAt(trace, window, n + 1) >= 0)
        ++n;
    return n;
}

void when(VirtualTime& t, std::function<bool()> ready, std::function<void(qint64)> action, qint64 deadline)
{
    // Rescheduled a millisecond on, since an input due now would run again at once.
    t.at(t.now(), [&t, ready, action, deadline] {
        if (ready())
            action(t.now());
        else if (t.now() < deadline)
            t.at(t.now() + 1, [&t, ready, action, deadline] { when(t, ready, action, deadline); });
    });
}

void probe(const QString& what, const QString& value)
{
    traceChange(QStringLiteral("probe"), QString(), what, value);
}

std::string literalRegex(const QString& text)
{
    std::string out;
    for (char c : text.toStdString()) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

std::vector<Step> blink(qint64 from, bool visible)
{
    std::vector<Step> steps;
    for (int i = 0; i < 8; ++i) {
        visible = !visible;
        steps.push_back({from + 100 * i, "Picture1.Visible", visible ? "true" : "false"});
    }
    return steps;
}

std::vector<Step> buttonsDisabled(qint64 at)
{
    return {{at, "Command1(0).Enabled", "false"},
            {at, "Command1(1).Enabled", "false"},
            {at, "Command1(2).Enabled", "false"}};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace fuwapomu::test
