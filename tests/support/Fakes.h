#pragma once
// Stand-ins for the program's sound output and random source. Each stands in
// at its seam for as long as it lives, so a test only declares one; the
// program's own comes back when it goes.

#include "drill/Problem.h"
#include "toolkit/Seams.h"
#include "toolkit/Sound.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace fuwapomu::test {

// Keeps every sound request off the speakers and notes it, with the time
// (the program's clock) at which it came.
class RecordingSound final : public SoundOutput {
public:
    RecordingSound() = default;
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;

    bool play(const QString& path) override;
    void stop() override;
    void beep() override;

    // "stop", "play /tmp/x/TODEMO.WAV", "beep", in the order asked.
    QStringList requests() const;
    // The same with their times: "0 stop", "0 play /tmp/x/TODEMO.WAV", "1500 beep".
    QStringList timedRequests() const;

    // When false, every file is refused as one that cannot be played.
    bool playable = true;

private:
    struct Request {
        qint64 time;
        QString what;
    };
    std::vector<Request> m_requests;
    StandIn<SoundOutput> m_inUse{seams::sound, this};
};

// Drawing more values than a test chose is a fault of the test's script.
class RandomExhausted : public std::logic_error {
public:
    RandomExhausted() : std::logic_error("the program drew more random values than the test chose") { }
};

// Hands out the r values a test chose, in order, then throws RandomExhausted;
// or, made from a seed, an endless stream that is the same on every run.
class ScriptedRandom final : public RandomSource {
public:
    struct SeededStream { };
    static constexpr SeededStream Seeded{};

    explicit ScriptedRandom(std::vector<double> values = {});
    // ScriptedRandom random(ScriptedRandom::Seeded, 611);
    ScriptedRandom(SeededStream, quint64 seed);
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // Chooses more values, to come after those not drawn yet.
    void add(const std::vector<double>& values);
    double next() override;
    // How many values the program has drawn.
    std::size_t used() const { return m_used; }

private:
    std::vector<double> m_values;
    std::optional<std::mt19937_64> m_engine;
    std::size_t m_used = 0;
    StandIn<RandomSource> m_inUse{seams::random, this};
};

} // namespace fuwapomu::test
