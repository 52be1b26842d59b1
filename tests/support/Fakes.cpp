/*
 * Notes sound requests with the program clock's time instead of playing them, and hands out random
 * values from a test's list or from a seeded engine.
 */
#include "support/Fakes.h"

#include "toolkit/Clock.h"

namespace fuwapomu::test {

bool RecordingSound::play(const QString& path)
{
    m_requests.push_back({clock().now(), "play " + path});
    // Returns the playable flag, so a test can make every file be refused.
    return playable;
}

void RecordingSound::stop() { m_requests.push_back({clock().now(), QStringLiteral("stop")}); }

void RecordingSound::beep() { m_requests.push_back({clock().now(), QStringLiteral("beep")}); }

QStringList RecordingSound::requests() const
{
    QStringList out;
    for (const Request& r : m_requests)
        out << r.what;
    return out;
}

QStringList RecordingSound::timedRequests() const
{
    QStringList out;
    for (const Request& r : m_requests)
        out << QString::number(r.time) + ' ' + r.what;
    return out;
}

ScriptedRandom::ScriptedRandom(std::vector<double> values) : m_values(std::move(values)) { }

ScriptedRandom::ScriptedRandom(SeededStream, quint64 seed) : m_engine(std::in_place, seed) { }

void ScriptedRandom::add(const std::vector<double>& values)
{
    m_values.insert(m_values.end(), values.begin(), values.end());
}

double ScriptedRandom::next()
{
    // A seeded engine never runs dry; m_used still counts its draws.
    if (m_engine) {
        ++m_used;
        return randomUnit((*m_engine)());
    }
    // Drawing past the chosen values is the test script's fault, so it throws.
    if (m_used == m_values.size())
        throw RandomExhausted();
    return m_values[m_used++];
}

} // namespace fuwapomu::test
